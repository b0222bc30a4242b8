/*
 * Translates between BITMAPINFO headers and the library's own descriptions of a picture, in both
 * directions. On the way in, ParseDib checks a header and fills a DibLayout, with MakeChannel
 * testing each mask read from the header. On the way out, DecodedHeaderBytes sizes the block that
 * WriteDecodedHeader fills, so the two must agree on what follows the header. GrayColours,
 * ReverseRows and ClearRowEnds prepare a decoded picture's colours and rows. No state is kept
 * between calls.
 */
#include "dib_layout.h"

#include "dib_header.h"
#include "resolution.h"
#include "susie_plugin.h"

#include <bit>
#include <climits>
#include <cstring>
#include <vector>

namespace pixlode {
namespace {

// Header sizes of BITMAPINFOHEADER and its later versions (V2 and V3 add
// masks, V4 and V5 colour spaces). The masks sit at the same place in all
// that have them.
bool KnownHeaderSize(DWORD size) {
    return size == sizeof(BITMAPINFOHEADER) || size == 52 || size == 56 ||
           size == sizeof(BITMAPV4HEADER) || size == sizeof(BITMAPV5HEADER);
}

// A mask must be one run of set bits that fits in the pixel word; wider than
// 16 bits makes no sense for an 8-bit-per-channel output.
bool MakeChannel(uint32_t mask, int bitCount, ChannelMask& channel) {
    // Zero must go first: countr_zero would give 32, and shifting a 32-bit value by 32 is
    // undefined.
    if (mask == 0) return false;
    if (bitCount == 16 && mask > 0xFFFF) return false;
    const int shift = std::countr_zero(mask);
    const uint32_t run = mask >> shift;
    // A run of ones plus one shares no bit with itself: 0x07E0 gives run 0x3F, and 0x3F & 0x40 is
    // 0. Mask 0x0500 gives run 5, and 5 & 6 is 4, so it is refused.
    if ((run & (run + 1)) != 0) return false;  // not contiguous
    if (std::popcount(run) > 16) return false;
    channel = {mask, shift, run};
    return true;
}

}  // namespace

size_t DibStride(int32_t width, int bitCount) {
    if (width <= 0 || width > kMaxDimension || bitCount <= 0 || bitCount > 32) return 0;
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount);
    // Rounds up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so 151 / 32 = 4 words, or
    // 16 bytes.
    return static_cast<size_t>(((bits + 31) / 32) * 4);
}

size_t DecodedHeaderBytes(const DecodedShape& shape) {
    // With 5-6-5 masks the block is 40 + 12 = 52 bytes, with 256 colours 40 + 1024 = 1064. The
    // masks win over a palette here and in WriteDecodedHeader alike.
    return sizeof(BITMAPINFOHEADER) +
           (shape.bitfields565 ? 3 * sizeof(DWORD) : shape.paletteCount * sizeof(RGBQUAD));
}

void WriteDecodedHeader(const DecodedShape& shape, BITMAPINFO* out) {
    BITMAPINFOHEADER& h = out->bmiHeader;
    h = {};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = shape.width;
    h.biHeight = shape.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(shape.bitCount);
    h.biCompression = shape.bitfields565 ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = static_cast<DWORD>(shape.imageSize);
    h.biXPelsPerMeter = PelsPerMeter(shape.dpiX);
    h.biYPelsPerMeter = PelsPerMeter(shape.dpiY);
    // For an indexed picture, 0 here would mean a full table of 2^bitCount colours, so a shorter
    // table needs its true count.
    h.biClrUsed = shape.paletteCount;
    auto* table = reinterpret_cast<uint8_t*>(&h + 1);
    if (shape.bitfields565) {
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(table, masks, sizeof(masks));
    } else if (shape.paletteCount) {
        std::memcpy(table, shape.palette, shape.paletteCount * sizeof(RGBQUAD));
    }
}

std::vector<RGBQUAD> GrayColours(uint32_t levels) {
    std::vector<RGBQUAD> palette(levels);
    for (uint32_t i = 0; i < levels; ++i) {
        // Four levels give 0, 85, 170 and 255. levels must not be 1, which would divide by zero.
        const BYTE v = static_cast<BYTE>(i * 255 / (levels - 1));
        palette[i] = RGBQUAD{v, v, v, 0};
    }
    return palette;
}

void ReverseRows(uint8_t* rows, size_t count, size_t stride) {
    // Also keeps count - 1 below from wrapping round when count is 0. With an odd count the middle
    // row stays where it is.
    if (count < 2) return;
    std::vector<uint8_t> spare(stride);
    for (size_t top = 0, bottom = count - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = rows + top * stride;
        uint8_t* b = rows + bottom * stride;
        std::memcpy(spare.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, spare.data(), stride);
    }
}

void ClearRowEnds(const DecodedShape& shape, uint8_t* rows) {
    const size_t stride = DibStride(shape.width, shape.bitCount);
    const uint64_t bits = static_cast<uint64_t>(shape.width) * static_cast<uint64_t>(shape.bitCount);
    const size_t whole = static_cast<size_t>(bits / 8);  // bytes that hold nothing but pixels
    const unsigned spare = static_cast<unsigned>(bits % 8);
    if (stride == 0 || (whole == stride && spare == 0)) return;
    // 13 pixels at 1 bit fill one whole byte and 5 bits of the next: 0xFF00 >> 5 ends in 0xF8,
    // which keeps those 5 bits. The memset then clears bytes 2 and 3 of the 4-byte row.
    const uint8_t lastMask = static_cast<uint8_t>(0xFF00u >> spare);  // the pixels' high bits
    for (int32_t y = 0; y < shape.height; ++y) {
        uint8_t* row = rows + static_cast<size_t>(y) * stride;
        size_t end = whole;
        if (spare) row[end++] &= lastMask;
        std::memset(row + end, 0, stride - end);
    }
}

int ParseDib(const BITMAPINFO* info, DibLayout& layout) {
    if (!info) return susie::kUnsupportedFormat;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (!KnownHeaderSize(h.biSize)) return susie::kUnsupportedFormat;

    // What every reader of a plug-in's header refuses, refused alike.
    base::DibShape shape;
    if (!base::ReadDibShape(h, shape)) return susie::kUnsupportedFormat;
    const int bitCount = shape.bitCount;
    const bool bitfields = shape.bitfields;

    // INT_MIN has no positive counterpart in 32 bits, so it cannot be a top-down height.
    if (h.biWidth > kMaxDimension || h.biHeight == INT_MIN) return susie::kUnsupportedFormat;
    const int32_t height = static_cast<int32_t>(shape.rows);
    if (height > kMaxDimension) return susie::kUnsupportedFormat;

    const size_t stride = DibStride(h.biWidth, bitCount);
    const uint64_t imageSize = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    // A width of zero or less ends here, since DibStride returns 0 for it. The product is taken in
    // 64 bits because stride times height can pass 32 bits within the dimension limits.
    if (stride == 0 || imageSize > kMaxImageBytes) return susie::kUnsupportedFormat;

    // Filled aside and copied over at the end, so a refused header leaves the caller's layout as
    // it was.
    DibLayout out;
    out.width = h.biWidth;
    out.height = height;
    out.topDown = h.biHeight < 0;
    out.bitCount = bitCount;
    out.bitfields = bitfields;
    out.stride = stride;
    out.imageSize = static_cast<size_t>(imageSize);
    out.xPelsPerMeter = h.biXPelsPerMeter;
    out.yPelsPerMeter = h.biYPelsPerMeter;

    const auto* afterHeader = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (bitCount <= 8) {
        // Points into the caller's block, not at a copy: info must outlive the layout.
        out.palette = reinterpret_cast<const RGBQUAD*>(afterHeader);
        out.paletteCount = static_cast<uint32_t>(shape.colours);
    } else if (bitfields) {
        // A plain 40-byte header is followed by three masks; the later
        // headers carry them (and an alpha mask from V3 on) inside.
        uint32_t masks[4] = {};
        const auto* source = h.biSize == sizeof(BITMAPINFOHEADER)
                                 ? reinterpret_cast<const DWORD*>(afterHeader)
                                 : reinterpret_cast<const DWORD*>(&h + 1);
        // A 52-byte header ends after the blue mask, so a fourth value read there would be no
        // mask.
        const int count = h.biSize >= 56 ? 4 : 3;
        for (int i = 0; i < count; ++i) masks[i] = source[i];
        if (!MakeChannel(masks[0], bitCount, out.red) ||
            !MakeChannel(masks[1], bitCount, out.green) ||
            !MakeChannel(masks[2], bitCount, out.blue))
            return susie::kUnsupportedFormat;
        if (count == 4 && masks[3] != 0) {
            if (!MakeChannel(masks[3], bitCount, out.alpha)) return susie::kUnsupportedFormat;
        } else if (bitCount == 32 && (masks[0] | masks[1] | masks[2]) == 0x00FFFFFF) {
            out.alpha = {0xFF000000u, 24, 255};  // the spare byte, as with BI_RGB
        }
        // Channels may not share a bit: red 0xF800 with green 0x0FE0 would both claim 0x0800. An
        // absent alpha has mask 0 and so never collides.
        const uint32_t all[4] = {masks[0], masks[1], masks[2], out.alpha.mask};
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (all[i] & all[j]) return susie::kUnsupportedFormat;
    } else if (bitCount == 16) {
        // 5-5-5, the layout of 16-bit BI_RGB; the top bit belongs to no channel, and alpha stays
        // 0.
        out.red = {0x7C00, 10, 31};
        out.green = {0x03E0, 5, 31};
        out.blue = {0x001F, 0, 31};
    } else {  // 24 and 32 bits, BI_RGB: bytes B, G, R (and the fourth byte)
        out.red = {0xFF0000, 16, 255};
        out.green = {0xFF00, 8, 255};
        out.blue = {0xFF, 0, 255};
        if (bitCount == 32) out.alpha = {0xFF000000u, 24, 255};
    }

    layout = out;
    return susie::kSuccess;
}

}  // namespace pixlode
