// The shape of a device-independent bitmap as an image plug-in hands it
// over: a BITMAPINFO (header, then masks or colour table) and a separate
// block of pixel rows. Every writer goes through ParseDib first, so a header
// that does not describe a picture we can read safely is refused in one
// place, before a single pixel is touched.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixlode {

// Largest pixel block we accept or produce. A 32-bit process cannot hold
// much more, and no honest picture header asks for it.
constexpr uint64_t kMaxImageBytes = 1ull << 30;
constexpr int32_t kMaxDimension = 1 << 20;

// One colour channel of a 16- or 32-bit pixel: value = (pixel & mask) >> shift,
// in 0..max.
struct ChannelMask {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    uint32_t Extract(uint32_t pixel) const { return (pixel & mask) >> shift; }
    // Scales the channel to 0..255, rounding, so that a 5-bit 31 becomes 255.
    uint8_t To8(uint32_t pixel) const {
        if (max == 255) return static_cast<uint8_t>(Extract(pixel));
        return static_cast<uint8_t>((Extract(pixel) * 255 + max / 2) / max);
    }
};

struct DibLayout {
    int32_t width = 0;
    int32_t height = 0;  // always positive; see topDown
    bool topDown = false;
    int bitCount = 0;
    bool bitfields = false;  // BI_BITFIELDS: the masks came from the header
    ChannelMask red, green, blue;
    ChannelMask alpha;       // mask 0 when the format carries no alpha
    const RGBQUAD* palette = nullptr;  // bitCount <= 8 only
    uint32_t paletteCount = 0;         // entries present in the colour table
    size_t stride = 0;                 // bytes per row, a multiple of 4
    size_t imageSize = 0;              // stride * height
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;

    // Row y of the picture as seen, y = 0 being the top row.
    const uint8_t* Row(const void* bits, int32_t y) const {
        const int32_t stored = topDown ? y : height - 1 - y;
        return static_cast<const uint8_t*>(bits) + static_cast<size_t>(stored) * stride;
    }
    bool Indexed() const { return bitCount <= 8; }
};

// Bytes in one row of width pixels at bitCount bits, padded to 4 bytes; 0 when
// the numbers are out of range.
size_t DibStride(int32_t width, int bitCount);

// What a decoder hands back besides the rows (bottom-up, padded to 4 bytes):
// written into its header block by WriteDecodedHeader.
struct DecodedShape {
    int32_t width = 0, height = 0;
    int bitCount = 24;
    bool bitfields565 = false;  // 16-bit 5-6-5: the masks follow the header
    size_t imageSize = 0;
    double dpiX = 0, dpiY = 0;  // 0 when unknown
    const RGBQUAD* palette = nullptr;
    uint32_t paletteCount = 0;
};

// Bytes of the header block: the header, then the masks or the colours.
size_t DecodedHeaderBytes(const DecodedShape& shape);
void WriteDecodedHeader(const DecodedShape& shape, BITMAPINFO* out);

// levels greys from black to white, as a colour table.
std::vector<RGBQUAD> GrayColours(uint32_t levels);

// Turns count rows of stride bytes upside down in place.
void ReverseRows(uint8_t* rows, size_t count, size_t stride);

// Clears what follows the last pixel of every row of a decoded picture: the
// unused low bits of its last byte at 1 and 4 bits a pixel, then the
// padding. A file's spare bits, or what the platform decoder leaves there
// (which differs between its 32- and 64-bit builds), never reach a host.
void ClearRowEnds(const DecodedShape& shape, uint8_t* rows);

// Checks the header and fills layout. 0 on success, otherwise a SusieResult
// (kUnsupportedFormat for anything we cannot take).
int ParseDib(const BITMAPINFO* info, DibLayout& layout);

// Palette index of pixel x in a row of a 1-, 4- or 8-bit picture.
inline uint32_t IndexAt(const uint8_t* row, int32_t x, int bitCount) {
    switch (bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 0x1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default: return row[x];
    }
}

// The pixel word of a 16- or 32-bit picture.
inline uint32_t PixelWordAt(const uint8_t* row, int32_t x, int bitCount) {
    if (bitCount == 16) {
        const uint8_t* p = row + static_cast<size_t>(x) * 2;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
    }
    const uint8_t* p = row + static_cast<size_t>(x) * 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace pixlode
