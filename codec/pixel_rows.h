// Turns rows of any picture ParseDib accepted into the few pixel formats
// the encoders are fed: 8-bit grey, 24-bit BGR and 32-bit BGRA.
#pragma once

#include "dib_layout.h"

#include <cstdint>

namespace pixlode {

// out receives width * 3 bytes: B, G, R.
void RowToBgr24(const DibLayout& layout, const uint8_t* row, uint8_t* out);
// out receives width * 4 bytes: B, G, R, A (straight, not premultiplied).
// Pictures without an alpha channel come out opaque.
void RowToBgra32(const DibLayout& layout, const uint8_t* row, uint8_t* out);
// out receives width bytes; for palette pictures whose colours are all grey.
void RowToGray8(const DibLayout& layout, const uint8_t* row, uint8_t* out);

// Whether any pixel has a non-zero alpha value. Most plug-ins leave the
// fourth byte of 32-bit pictures at 0, which then means "no alpha", not
// "fully transparent".
bool AnyAlpha(const DibLayout& layout, const void* bits);

// Whether every colour of the table is a grey (red = green = blue).
bool GrayPalette(const DibLayout& layout);

// Whether every pixel's index has an entry in the colour table.
bool IndicesWithinPalette(const DibLayout& layout, const void* bits);

}  // namespace pixlode
