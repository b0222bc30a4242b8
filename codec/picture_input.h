// The bytes of a picture as GetPictureInfo and GetPicture are given them:
// a file name (code page 932 or, through the wide exports, UTF-16) and the
// offset where the picture starts (flag bit 0 clear), or the picture in
// memory and its size (bit 0 set). Opening reads only the head of a file; a
// decoder then reads the parts it needs where they belong, or has the whole
// picture loaded.
#pragma once

#include "unique_handle.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pixlode {

class PictureInput {
public:
    // Enough for the headers and colour table of any BMP, and for telling
    // every format apart.
    static constexpr size_t kHeadBytes = 2048;

    // 0 on success, otherwise a SusieResult: kReadError when the file cannot
    // be opened or read or the offset lies past its end, kUnsupportedFormat
    // for an empty picture, kNoMemory for one too large to hold. The
    // interface passes the offset in a signed LONG_PTR; it is an unsigned
    // value of the pointer's width, as the archive records' positions are.
    int Open(LPCSTR buf, LONG_PTR len, unsigned flag);
    int Open(LPCWSTR buf, LONG_PTR len, unsigned flag);

    // The picture's size in bytes, and its first min(size, kHeadBytes).
    uint64_t size() const { return size_; }
    const uint8_t* head() const { return head_; }
    size_t headSize() const { return headSize_; }

    // count bytes from offset (counted from the picture's start) into out:
    // 0, kReadError when the file cannot be read, kBrokenData when the
    // bytes lie past the end (or the file shrank meanwhile).
    int Read(uint64_t offset, void* out, size_t count);

    // The whole picture in memory, for the decoders that need it so: they
    // then never meet a file that changes under them, and the completeness
    // check sees its true end. 0 or a SusieResult; then data() and size().
    int LoadWhole();
    const uint8_t* data() const { return whole_; }

private:
    int OpenMemory(const void* buf, LONG_PTR len);
    // Takes over file, which may be INVALID_HANDLE_VALUE.
    int OpenFile(HANDLE file, ULONG_PTR offset);
    int ReadFileAt(uint64_t offset, void* out, size_t count, size_t& done);

    base::UniqueFile file_;       // file input only
    uint64_t fileOffset_ = 0;     // where the picture starts in the file
    std::unique_ptr<uint8_t[]> owned_;  // file input, once loaded whole
    const uint8_t* whole_ = nullptr;    // memory input is borrowed
    uint64_t size_ = 0;
    const uint8_t* head_ = nullptr;
    size_t headSize_ = 0;
    uint8_t headBuffer_[kHeadBytes];
};

}  // namespace pixlode
