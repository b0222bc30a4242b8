#include "picture_input.h"

#include "dib_layout.h"
#include "susie_plugin.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pixlode {
namespace {

constexpr size_t kPageBytes = 4096;

// Under Wine a read into pages the process has not touched yet takes twice
// as long as touching them first and reading then (the kernel's copy does
// not fault them in as cheaply): the pages a read lands in are touched
// first, one byte each.
void TouchPages(void* out, size_t count) {
    if (count == 0) return;
    auto* p = static_cast<volatile uint8_t*>(out);
    for (size_t i = 0; i < count; i += kPageBytes) p[i] = 0;
    p[count - 1] = 0;  // the last page, where out does not start at a page
}

// Both kinds of name reach the file the same way; the narrow one as the
// system's narrow file functions read it (the ANSI code page, or the OEM
// one after SetFileApisToOEM).
HANDLE OpenForReading(LPCSTR path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

HANDLE OpenForReading(LPCWSTR path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

}  // namespace

int PictureInput::Open(LPCSTR buf, LONG_PTR len, unsigned flag) {
    if (flag & susie::kInputMemory) return OpenMemory(buf, len);
    if (!buf) return susie::kReadError;
    return OpenFile(OpenForReading(buf), static_cast<ULONG_PTR>(len));
}

int PictureInput::Open(LPCWSTR buf, LONG_PTR len, unsigned flag) {
    if (flag & susie::kInputMemory) return OpenMemory(buf, len);
    if (!buf) return susie::kReadError;
    return OpenFile(OpenForReading(buf), static_cast<ULONG_PTR>(len));
}

int PictureInput::OpenMemory(const void* buf, LONG_PTR len) {
    if (!buf) return susie::kMemoryError;
    if (len <= 0) return susie::kUnsupportedFormat;
    whole_ = head_ = static_cast<const uint8_t*>(buf);
    size_ = static_cast<uint64_t>(len);
    headSize_ = static_cast<size_t>(std::min<uint64_t>(size_, kHeadBytes));
    return susie::kSuccess;
}

int PictureInput::OpenFile(HANDLE file, ULONG_PTR offset) {
    file_.reset(file);
    if (!file_) return susie::kReadError;
    LARGE_INTEGER fileSize = {};
    if (!GetFileSizeEx(file_.get(), &fileSize) || static_cast<uint64_t>(fileSize.QuadPart) < offset)
        return susie::kReadError;
    fileOffset_ = static_cast<uint64_t>(offset);
    size_ = static_cast<uint64_t>(fileSize.QuadPart) - fileOffset_;
    if (size_ == 0) return susie::kUnsupportedFormat;
    if (size_ > kMaxImageBytes) return susie::kNoMemory;
    size_t got = 0;
    if (ReadFileAt(0, headBuffer_, static_cast<size_t>(std::min<uint64_t>(size_, kHeadBytes)),
                   got) != susie::kSuccess ||
        got == 0)
        return susie::kReadError;
    head_ = headBuffer_;
    headSize_ = got;
    return susie::kSuccess;
}

// Reads up to count bytes; done says how many came (fewer when the file
// shrank meanwhile).
int PictureInput::ReadFileAt(uint64_t offset, void* out, size_t count, size_t& done) {
    done = 0;
    LARGE_INTEGER start = {};
    start.QuadPart = static_cast<LONGLONG>(fileOffset_ + offset);
    if (!SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN)) return susie::kReadError;
    TouchPages(out, count);
    auto* p = static_cast<uint8_t*>(out);
    while (done < count) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - done, 64u << 20));
        DWORD got = 0;
        if (!ReadFile(file_.get(), p + done, chunk, &got, nullptr)) return susie::kReadError;
        if (got == 0) break;
        done += got;
    }
    return susie::kSuccess;
}

int PictureInput::Read(uint64_t offset, void* out, size_t count) {
    if (offset > size_ || count > size_ - offset) return susie::kBrokenData;
    if (whole_) {
        std::memcpy(out, whole_ + offset, count);
        return susie::kSuccess;
    }
    size_t done = 0;
    if (const int result = ReadFileAt(offset, out, count, done); result != susie::kSuccess)
        return result;
    return done == count ? susie::kSuccess : susie::kBrokenData;
}

int PictureInput::LoadWhole() {
    if (whole_) return susie::kSuccess;
    if (!file_) return susie::kReadError;
    owned_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size_)]);
    if (!owned_) return susie::kNoMemory;
    size_t done = 0;
    if (const int result = ReadFileAt(0, owned_.get(), static_cast<size_t>(size_), done);
        result != susie::kSuccess)
        return result;
    if (done == 0) return susie::kReadError;
    size_ = done;  // the file shrank meanwhile: what is left is checked as it is
    whole_ = owned_.get();
    if (headSize_ > done) headSize_ = done;
    return susie::kSuccess;
}

}  // namespace pixlode
