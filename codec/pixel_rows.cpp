/*
 * Converts DIB rows one at a time to the encoders' pixel formats and scans whole pictures for what
 * decides between those formats. A row is copied byte by byte where its layout already fits,
 * looked up in the palette where it is indexed, and otherwise taken apart by the channel masks.
 * RowToBgra32 builds on RowToBgr24 for pictures without alpha, so its buffer first holds 3 bytes a
 * pixel, then 4.
 */
#include "pixel_rows.h"

#include <cstring>

namespace pixlode {
namespace {

// An index past the colour table shows black rather than reading beyond it.
RGBQUAD PaletteColour(const DibLayout& layout, uint32_t index) {
    if (index < layout.paletteCount) return layout.palette[index];
    return RGBQUAD{0, 0, 0, 0};
}

// True when a little-endian pixel word already lies in memory as B, G, R, so bytes can be copied
// without masks. Alpha is not looked at; callers that need it test its mask themselves.
bool StandardBgr(const DibLayout& layout) {
    return layout.red.mask == 0xFF0000 && layout.green.mask == 0xFF00 && layout.blue.mask == 0xFF;
}

}  // namespace

void RowToBgr24(const DibLayout& layout, const uint8_t* row, uint8_t* out) {
    const int32_t width = layout.width;
    if (layout.bitCount == 24) {
        std::memcpy(out, row, static_cast<size_t>(width) * 3);
        return;
    }
    if (layout.bitCount == 32 && StandardBgr(layout)) {
        for (int32_t x = 0; x < width; ++x, row += 4, out += 3) {
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
        }
        return;
    }
    if (layout.Indexed()) {
        for (int32_t x = 0; x < width; ++x, out += 3) {
            const RGBQUAD c = PaletteColour(layout, IndexAt(row, x, layout.bitCount));
            out[0] = c.rgbBlue;
            out[1] = c.rgbGreen;
            out[2] = c.rgbRed;
        }
        return;
    }
    for (int32_t x = 0; x < width; ++x, out += 3) {
        const uint32_t pixel = PixelWordAt(row, x, layout.bitCount);
        out[0] = layout.blue.To8(pixel);
        out[1] = layout.green.To8(pixel);
        out[2] = layout.red.To8(pixel);
    }
}

void RowToBgra32(const DibLayout& layout, const uint8_t* row, uint8_t* out) {
    const int32_t width = layout.width;
    // With alpha in the top byte as well, the row is B, G, R, A in memory already.
    if (layout.bitCount == 32 && StandardBgr(layout) && layout.alpha.mask == 0xFF000000u) {
        std::memcpy(out, row, static_cast<size_t>(width) * 4);
        return;
    }
    if (layout.bitCount <= 8 || layout.bitCount == 24 || layout.alpha.mask == 0) {
        // No alpha: convert the colour, then spread it to 4 bytes a pixel
        // and make it opaque. Working from the end keeps one buffer: pixel x
        // moves from 3x to 4x, never over a pixel still to be moved.
        RowToBgr24(layout, row, out);
        for (int32_t x = width - 1; x >= 0; --x) {
            // Within a pixel the high bytes must go first too. For x = 1, bytes 3..5 move to 4..6:
            // writing byte 4 first would destroy the green that still has to reach byte 5.
            const size_t from = static_cast<size_t>(x) * 3, to = static_cast<size_t>(x) * 4;
            out[to + 3] = 0xFF;
            out[to + 2] = out[from + 2];
            out[to + 1] = out[from + 1];
            out[to + 0] = out[from + 0];
        }
        return;
    }
    for (int32_t x = 0; x < width; ++x, out += 4) {
        const uint32_t pixel = PixelWordAt(row, x, layout.bitCount);
        out[0] = layout.blue.To8(pixel);
        out[1] = layout.green.To8(pixel);
        out[2] = layout.red.To8(pixel);
        out[3] = layout.alpha.To8(pixel);
    }
}

// Takes green for the grey level, which is right only because GrayPalette's condition makes all
// three channels equal. An index past the table gives 0.
void RowToGray8(const DibLayout& layout, const uint8_t* row, uint8_t* out) {
    for (int32_t x = 0; x < layout.width; ++x)
        out[x] = PaletteColour(layout, IndexAt(row, x, layout.bitCount)).rgbGreen;
}

bool AnyAlpha(const DibLayout& layout, const void* bits) {
    if (layout.alpha.mask == 0) return false;
    // Stops at the first non-zero alpha; a picture whose alpha is zero throughout is read to its
    // end.
    for (int32_t y = 0; y < layout.height; ++y) {
        const uint8_t* row = layout.Row(bits, y);
        for (int32_t x = 0; x < layout.width; ++x)
            if (layout.alpha.Extract(PixelWordAt(row, x, layout.bitCount)) != 0) return true;
    }
    return false;
}

bool GrayPalette(const DibLayout& layout) {
    if (!layout.Indexed()) return false;
    // An empty table passes, which agrees with PaletteColour: missing entries show as black,
    // itself a grey.
    for (uint32_t i = 0; i < layout.paletteCount; ++i) {
        const RGBQUAD& c = layout.palette[i];
        if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue) return false;
    }
    return true;
}

bool IndicesWithinPalette(const DibLayout& layout, const void* bits) {
    if (!layout.Indexed()) return true;
    // A full table covers every value an index can take (16 entries at 4 bits), so the pixels need
    // no scan.
    if (layout.paletteCount == (1u << layout.bitCount)) return true;
    for (int32_t y = 0; y < layout.height; ++y) {
        const uint8_t* row = layout.Row(bits, y);
        for (int32_t x = 0; x < layout.width; ++x)
            if (IndexAt(row, x, layout.bitCount) >= layout.paletteCount) return false;
    }
    return true;
}

}  // namespace pixlode
