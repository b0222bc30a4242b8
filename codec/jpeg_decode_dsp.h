// The JPEG decoder's sample arithmetic: the inverse DCT of one block into
// a tile of samples, and colour conversion of a row. One table of
// functions per SIMD level; every level computes the same bytes.
#pragma once

#include "simd_level.h"

#include <cstddef>
#include <cstdint>

namespace pixlode {

struct JpegDecodeDsp {
    // Dequantises a block (coefficients and table both in natural order)
    // and writes its inverse transform as (8 << wide) columns and
    // (8 << tall) rows of samples, rows stride bytes apart: a component
    // whose chroma is halved is enlarged in the transform itself, as the
    // platform's decoder does it. False for a block whose samples might
    // come out otherwise there: coefficients so large (only broken data
    // has them) that 16 bits overflow or its range table wraps.
    using Idct = bool (*)(const int16_t* coefficients, const int16_t* quant, uint8_t* out,
                          size_t stride);
    Idct idct[2][2];  // [tall][wide]
    // count blocks side by side (coefficients one after another, tiles
    // one after another along the rows): Idct on each, false as soon as
    // one is false.
    using IdctRow = bool (*)(const int16_t* coefficients, size_t count, const int16_t* quant,
                             uint8_t* out, size_t stride);
    IdctRow idctRow[2][2];

    // count pixels of Y, Cb and Cr samples to B, G, R bytes (3 * count of
    // them, nothing written past). The inputs are read in groups of 32.
    void (*yccToBgr)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* bgr,
                     size_t count);
};

const JpegDecodeDsp& JpegDecodeDspFor(SimdLevel level);

// The tables of each level, in the files compiled for it.
const JpegDecodeDsp& JpegDecodeDspSse2();
const JpegDecodeDsp& JpegDecodeDspAvx2();

}  // namespace pixlode
