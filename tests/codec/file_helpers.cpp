/*
 * Moves whole files between disk and byte vectors and lists folders through the Windows API. The
 * two WriteFileBytes overloads differ only in opening the file, by narrow or wide path; WriteInto
 * then does the writing for both.
 */
#include "file_helpers.h"

#include "test_support.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace codec_test {

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    const std::string bytes = testing_support::ReadFile(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

namespace {

// Owns the handle from here on and closes it after writing; for a file that could not be opened it
// does nothing.
void WriteInto(HANDLE file, const std::vector<uint8_t>& bytes, size_t offset) {
    if (file == INVALID_HANDLE_VALUE) return;
    std::string all(offset, 'x');
    all.append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    DWORD written = 0;
    WriteFile(file, all.data(), static_cast<DWORD>(all.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, size_t offset) {
    WriteInto(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr),
              bytes, offset);
}

void WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes, size_t offset) {
    WriteInto(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr),
              bytes, offset);
}

// A folder that cannot be searched gives an empty list, not an error.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already delivered the first name, so it is handled before the next is
    // asked for.
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace codec_test
