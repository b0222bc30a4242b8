// A picture as an image plug-in hands it over: a BITMAPINFO (header, then
// masks or colour table) and a separate block of pixel rows. Both blocks
// are outside input, and GDI reads as much of each as the header says, so a
// header that asks for more than its blocks hold is refused before GDI
// sees it.
#pragma once

#include <windows.h>

#include <cstddef>

namespace browser {

// True when the header is one GDI can take (one plane, 1, 4, 8, 16, 24 or
// 32 bits, uncompressed or with bit-field masks, a positive width and a
// non-zero height), its masks and colour table lie within the infoSize
// bytes of the header block, and the rows it describes fit the bitsSize
// bytes of the pixel block.
bool IsConsistentDib(const BITMAPINFO* info, size_t infoSize, const void* bits, size_t bitsSize);

}  // namespace browser
