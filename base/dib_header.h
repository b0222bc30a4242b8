// A picture as an image plug-in hands it over: a BITMAPINFO (header, then
// masks or colour table) and a separate block of pixel rows. Both blocks are
// outside input, and GDI and the codec's writers read as much of each as the
// header says. The rules every reader goes by live here, once: the program
// checks a header against its blocks (IsConsistentDib) before GDI or the
// codec library sees it, and the codec library, which links nothing of the
// program, takes the same shape before it parses the masks and pixels.
// Header-only, as the rest of this floor.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace base {

struct DibShape {
    int bitCount = 0;
    bool bitfields = false;   // BI_BITFIELDS
    bool topDown = false;     // a negative height
    uint64_t stride = 0;      // bytes per row, padded to whole 32-bit words
    uint64_t rows = 0;        // the height's magnitude
    uint64_t colours = 0;     // colour-table entries: biClrUsed, or all that the bit count has (8 bits and less)
    uint64_t tableBytes = 0;  // what follows the header: the masks of a plain header, then the colour table
};

// The shape of a header of the kinds a reader takes: 1, 4, 8, 16, 24 or 32
// bits, uncompressed or with bit-field masks (16 and 32 bits), a positive
// width, a non-zero height, and no more colours than the bit count has.
// False for any other header. 64-bit arithmetic cannot overflow for any
// width or height.
inline bool ReadDibShape(const BITMAPINFOHEADER& header, DibShape& shape) {
    const int bitCount = header.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        return false;
    }
    if (header.biWidth <= 0 || header.biHeight == 0) return false;
    DibShape out;
    out.bitCount = bitCount;
    if (header.biCompression == BI_BITFIELDS) {
        if (bitCount != 16 && bitCount != 32) return false;
        out.bitfields = true;
        // The three masks follow a plain header; later headers hold them.
        if (header.biSize == sizeof(BITMAPINFOHEADER)) out.tableBytes += 3 * sizeof(DWORD);
    } else if (header.biCompression != BI_RGB) {
        return false;
    }
    out.colours = header.biClrUsed;
    if (bitCount <= 8) {
        const uint64_t most = uint64_t{1} << bitCount;
        if (out.colours > most) return false;
        if (out.colours == 0) out.colours = most;
    }
    out.tableBytes += out.colours * sizeof(RGBQUAD);
    out.stride = (static_cast<uint64_t>(header.biWidth) * bitCount + 31) / 32 * 4;
    out.topDown = header.biHeight < 0;
    out.rows = out.topDown ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    shape = out;
    return true;
}

// True when the header is one GDI can take (a shape above, one plane, a
// header of at least BITMAPINFOHEADER's size), its masks and colour table
// lie within the infoSize bytes of the header block, and the rows it
// describes fit the bitsSize bytes of the pixel block.
inline bool IsConsistentDib(const BITMAPINFO* info, size_t infoSize, const void* bits, size_t bitsSize) {
    if (!info || !bits || infoSize < sizeof(BITMAPINFOHEADER)) return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > infoSize || header.biPlanes != 1) return false;
    DibShape shape;
    if (!ReadDibShape(header, shape) || shape.tableBytes > infoSize - header.biSize) return false;
    // The height is checked by division, so that no product overflows.
    return shape.stride <= bitsSize && shape.rows <= bitsSize / shape.stride;
}

}  // namespace base
