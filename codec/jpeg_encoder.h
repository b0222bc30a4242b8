// A baseline JPEG (JFIF) encoder: 8-bit grey or YCbCr colour, the standard
// quantisation tables scaled by a 1-100 quality as the IJG library scales
// them, and either the standard Huffman tables or tables made for the
// picture (a second pass over its coded symbols, kept in memory). Chroma is
// kept at full resolution from quality 90 up and halved both ways below
// that.
//
// Our own because the platform's encoder cannot be relied on for the one
// setting users change: Wine's WIC JPEG encoder accepts "ImageQuality" and
// then ignores it. Every call has its own state: calls on several threads
// at once do not meet.
#pragma once

#include "jpeg_bit_writer.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pixlode {

struct JpegParams {
    int32_t width = 0;  // 1..65535
    int32_t height = 0; // 1..65535
    bool gray = false;
    int quality = 90;   // 1..100
    bool optimizeHuffman = false;
    uint16_t dpiX = 0;  // 0 when unknown
    uint16_t dpiY = 0;
};

// Fills row y (0 = top) as width bytes of grey, or width * 3 bytes B, G, R.
using JpegRowReader = std::function<void(int32_t y, uint8_t* out)>;

constexpr int32_t kMaxJpegDimension = 65535;

// False when the size is out of range or the writer failed.
bool EncodeJpeg(const JpegParams& params, const JpegRowReader& readRow,
                const JpegByteWriter& write);

}  // namespace pixlode
