#include "picture_input.h"

#include "dib_layout.h"
#include "susie_plugin.h"
#include "unique_handle.h"

#include <algorithm>
#include <new>

namespace pixlode {

int PictureInput::Load(LPCSTR buf, long len, unsigned flag) {
    if ((flag & susie::kInputMemory) == 0) return LoadFile(buf, len);
    if (!buf) return susie::kMemoryError;
    if (len <= 0) return susie::kUnsupportedFormat;
    data_ = reinterpret_cast<const uint8_t*>(buf);
    size_ = static_cast<size_t>(len);
    return susie::kSuccess;
}

// The file is read into memory whole: the decoders then never meet a file
// that changes under them, and the completeness check sees its true end.
int PictureInput::LoadFile(LPCSTR path, long offset) {
    if (!path || offset < 0) return susie::kReadError;
    base::UniqueFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return susie::kReadError;
    LARGE_INTEGER fileSize = {};
    if (!GetFileSizeEx(file.get(), &fileSize) || fileSize.QuadPart < offset)
        return susie::kReadError;
    const uint64_t size = static_cast<uint64_t>(fileSize.QuadPart - offset);
    if (size == 0) return susie::kUnsupportedFormat;
    if (size > kMaxImageBytes) return susie::kNoMemory;
    LARGE_INTEGER start = {};
    start.QuadPart = offset;
    if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return susie::kReadError;

    owned_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!owned_) return susie::kNoMemory;
    size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<uint64_t>(size - done, 16u << 20));
        DWORD got = 0;
        if (!ReadFile(file.get(), owned_.get() + done, chunk, &got, nullptr))
            return susie::kReadError;
        if (got == 0) break;  // the file shrank meanwhile
        done += got;
    }
    data_ = owned_.get();
    size_ = done;
    return size_ ? susie::kSuccess : susie::kReadError;
}

}  // namespace pixlode
