#include "dib_check.h"

#include <cstdint>

namespace browser {

bool IsConsistentDib(const BITMAPINFO* info, size_t infoSize, const void* bits, size_t bitsSize) {
    if (!info || !bits || infoSize < sizeof(BITMAPINFOHEADER)) return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > infoSize) return false;
    if (header.biPlanes != 1 || header.biWidth <= 0 || header.biHeight == 0) return false;

    const int bitCount = header.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        return false;
    }
    uint64_t tableBytes = 0;
    if (header.biCompression == BI_BITFIELDS) {
        if (bitCount != 16 && bitCount != 32) return false;
        // The three masks follow a plain header; later headers hold them.
        if (header.biSize == sizeof(BITMAPINFOHEADER)) tableBytes += 3 * sizeof(DWORD);
    } else if (header.biCompression != BI_RGB) {
        return false;
    }
    uint64_t colours = header.biClrUsed;
    if (bitCount <= 8) {
        const uint64_t most = uint64_t{1} << bitCount;
        if (colours > most) return false;
        if (colours == 0) colours = most;
    }
    tableBytes += colours * sizeof(RGBQUAD);
    if (tableBytes > infoSize - header.biSize) return false;

    // Rows are padded to whole 32-bit words; 64-bit arithmetic cannot
    // overflow for any width, and the height is checked by division.
    const uint64_t stride = (static_cast<uint64_t>(header.biWidth) * bitCount + 31) / 32 * 4;
    const uint64_t rows = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    return stride <= bitsSize && rows <= bitsSize / stride;
}

}  // namespace browser
