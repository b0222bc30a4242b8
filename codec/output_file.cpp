#include "output_file.h"

#include <windows.h>

namespace pixlode {
namespace {

// The code page 932 path as UTF-16 for the wide file functions and WIC;
// empty when it is null or not valid in the ANSI code page.
std::wstring WidePath(const char* path) {
    if (!path || !*path) return {};
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 1) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length) != length)
        return {};
    wide.resize(static_cast<size_t>(length) - 1);
    return wide;
}

}  // namespace

PendingOutputFile::~PendingOutputFile() {
    if (!temp_.empty() && !committed_) DeleteFileW(temp_.c_str());
}

bool PendingOutputFile::Create(const char* finalPath) {
    final_ = WidePath(finalPath);
    if (final_.empty()) return false;
    const size_t separator = final_.find_last_of(L"\\/");
    std::wstring folder = separator == std::wstring::npos ? std::wstring(L".")
                                                          : final_.substr(0, separator + 1);
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';  // "C:name"
    wchar_t temp[MAX_PATH];
    // GetTempFileName makes the file, so the name is ours; it fails when the
    // folder is missing or read-only, which is the error to report anyway.
    if (GetTempFileNameW(folder.c_str(), L"pxl", 0, temp) == 0) return false;
    temp_ = temp;
    return true;
}

base::UniqueFile PendingOutputFile::OpenForWriting() const {
    return base::UniqueFile(CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool PendingOutputFile::Commit() {
    if (temp_.empty() || committed_) return false;
    if (!MoveFileExW(temp_.c_str(), final_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    committed_ = true;
    return true;
}

}  // namespace pixlode
