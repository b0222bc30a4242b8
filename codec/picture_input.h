// The bytes of a picture as GetPictureInfo and GetPicture are given them:
// a file name and the offset where the picture starts (flag bit 0 clear), or
// the picture in memory and its size (bit 0 set).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pixlode {

class PictureInput {
public:
    // 0 on success, otherwise a SusieResult: kReadError when the file cannot
    // be opened or read or the offset lies past its end.
    int Load(LPCSTR buf, long len, unsigned flag);

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    int LoadFile(LPCSTR path, long offset);

    std::unique_ptr<uint8_t[]> owned_;  // file input only; memory input is borrowed
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace pixlode
