// Uncompressed BMP files read straight into the blocks an image plug-in
// returns: the rows go from the file into the pixel block in one read where
// their layout is already the DIB's (bottom-up), without the platform
// decoder and its copies. What comes out equals what the platform decoder
// path makes of the same file (wic_decoder.h), header, colour table and
// rows alike, so a host sees no difference but the time. Every other BMP
// (RLE, masks other than the standard ones and red-first 32-bit ones,
// embedded JPEG or PNG, headers of unusual sizes) is left to the platform
// decoder.
#pragma once

#include "bmp_header.h"
#include "picture_input.h"
#include "susie_plugin.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace pixlode {

struct DirectBmp {
    BmpHeader header;
    bool bitfields565 = false;  // 16-bit 5-6-5: the DIB carries its masks
    bool redFirst = false;      // 32-bit, red in the low byte: swapped to blue first
    uint32_t paletteCount = 0;
    RGBQUAD palette[256] = {};
    double dpiX = 0, dpiY = 0;
};

enum class BmpRoute { kDirect, kPlatform };

// Decides from the head of a BMP file of fileSize bytes how it is decoded.
// 0 and route set (plan filled for kDirect), or kBrokenData for a file
// whose headers contradict its size.
int PlanBmp(const uint8_t* head, size_t headSize, uint64_t fileSize, BmpRoute& route,
            DirectBmp& plan);

void DirectBmpInfo(const DirectBmp& plan, susie::PictureInfoRecord& info);

// 0 and both handles set (the caller frees them), or a SusieResult and both
// left untouched.
int ReadDirectBmp(PictureInput& input, const DirectBmp& plan, HLOCAL& info, HLOCAL& bits);

}  // namespace pixlode
