#include "file_source.h"

#include <winternl.h>

#include <algorithm>

namespace axzip {

FileSource::FileSource(const char* name) : name_(WidePath(name)) {
    Open();
}

FileSource::FileSource(const wchar_t* name) : name_(name) {
    Open();
}

void FileSource::Open() {
    file_.reset(CreateFileW(name_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (file_ && GetFileSizeEx(file_.get(), &size)) {
        size_ = static_cast<uint64_t>(size.QuadPart);
    } else {
        file_.reset();
    }
}

Status FileSource::Fetch(uint64_t offset, size_t size, std::vector<uint8_t>& scratch,
                         std::span<const uint8_t>& out) {
    if (!Contains(offset, size)) return Status::kBroken;
    scratch.resize(size);
    // The handle is this object's alone, so its file position may be moved:
    // under Wine a read that names its offset (OVERLAPPED) goes through the
    // server and costs some 50 us, a seek and a plain read about 1 us.
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN)) return Status::kReadError;
    size_t done = 0;
    while (done < size) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file_.get(), scratch.data() + done, want, &got, nullptr) || got == 0) {
            return Status::kReadError;
        }
        done += got;
    }
    out = std::span<const uint8_t>(scratch.data(), size);
    return Status::kOk;
}

bool FileSource::Version(uint64_t archiveStart, FileVersion& out) const {
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(name_.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return false;
    // The file's number, without the volume's serial number: under Wine,
    // asking for that (GetFileInformationByHandle) costs 0.7 ms a call, more
    // than a whole GetFile. The full path names the volume.
    IO_STATUS_BLOCK status;
    FILE_INTERNAL_INFORMATION number;
    if (NtQueryInformationFile(file_.get(), &status, &number, sizeof number, FileInternalInformation) != 0 ||
        number.IndexNumber.QuadPart == 0) {
        return false;
    }
    FILETIME written;
    if (!GetFileTime(file_.get(), nullptr, nullptr, &written)) return false;
    out.fullPath.assign(full, length);
    out.archiveStart = archiveStart;
    out.fileIndex = static_cast<uint64_t>(number.IndexNumber.QuadPart);
    out.size = size_;
    out.lastWrite = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return true;
}

}  // namespace axzip
