#include "file_source.h"

#include <algorithm>

namespace axzip {

FileSource::FileSource(const char* name)
    : file_(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr)) {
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
    size_t done = 0;
    while (done < size) {
        // Each read says where it starts, so no shared file position is involved.
        OVERLAPPED at{};
        const uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file_.get(), scratch.data() + done, want, &got, &at) || got == 0) {
            return Status::kReadError;
        }
        done += got;
    }
    out = std::span<const uint8_t>(scratch.data(), size);
    return Status::kOk;
}

}  // namespace axzip
