// The headers of a BMP file (the file header, then OS/2's 12-byte core
// header or BITMAPINFOHEADER or one of its later versions) and where its
// pixel rows lie, checked against the size of the file. A BMP is outside
// input: nothing is allocated or read on its word before this check.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace pixlode {

constexpr uint32_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpCoreHeaderBytes = 12;

struct BmpHeader {
    uint32_t infoSize = 0;  // 12 for the core header
    int32_t width = 0;
    int32_t height = 0;     // positive; see topDown
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t pixelOffset = 0;  // from the start of the file
    uint32_t colorsUsed = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    // Red, green, blue and alpha of a BI_BITFIELDS picture: after a plain
    // 40-byte header (which has no alpha), inside the later ones.
    uint32_t masks[4] = {};
    uint32_t paletteOffset = 0;  // from the start of the file

    bool Core() const { return infoSize == kBmpCoreHeaderBytes; }
    bool Uncompressed() const { return compression == BI_RGB || compression == BI_BITFIELDS; }
    // The bytes of one row that hold pixels, and the row padded to 4 bytes.
    uint64_t RowBytes() const { return (static_cast<uint64_t>(width) * bitCount + 7) / 8; }
    uint64_t Stride() const { return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4; }
    // What an uncompressed picture's rows need of the file: all of them,
    // except that the padding of the very last row may be missing (some
    // writers leave it out).
    uint64_t PixelBytesNeeded() const {
        return Stride() * static_cast<uint64_t>(height - 1) + RowBytes();
    }
};

// Reads the headers from the first available bytes of a file of fileSize
// bytes. 0 and header filled, or kBrokenData: headers cut off, the pixel
// offset past the end, a width or height of zero, negative or beyond
// kMaxDimension, or (uncompressed) rows the file does not hold. The caller
// has made sure the bytes start with a BMP signature.
int ReadBmpHeader(const uint8_t* data, size_t available, uint64_t fileSize, BmpHeader& header);

}  // namespace pixlode
