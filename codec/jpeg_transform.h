// The sample arithmetic of the JPEG encoder: colour conversion, halving of
// chroma, and the forward DCT with quantisation, with SSE2 and, where the
// processor has it, AVX2 (jpeg_encode_kernels.h). Samples are 16-bit and
// level-shifted (0..255 becomes -128..127), as the DCT takes them.
#pragma once

#include "simd_level.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace pixlode {

// Grey bytes to samples; count is a multiple of 8.
void GrayToSamples(const uint8_t* gray, size_t count, int16_t* out);

// Averages 2x2 samples of two rows of 2 * outCount samples into outCount,
// with the rounding alternating between columns so that it does not drift
// one way. outCount is a multiple of 8.
void Downsample2x2(const int16_t* row0, const int16_t* row1, size_t outCount, int16_t* out);

// A quantisation table prepared for the DCT.
struct QuantDivisors {
    alignas(16) float reciprocal[64];
};
// quant: the 64 divisors in natural (row-major) order.
QuantDivisors MakeDivisors(const std::array<uint8_t, 64>& quant);

// The SIMD parts, one table per level; every level gives the same numbers.
struct JpegEncodeDsp {
    // Converts count pixels of B, G, R bytes to Y, Cb and Cr (the JFIF
    // formulas). count is a multiple of 8; the source must be readable for
    // count * 3 + 1 bytes.
    void (*bgrToYcc)(const uint8_t* bgr, size_t count, int16_t* y, int16_t* cb, int16_t* cr);
    // The integer DCT of count 8x8 blocks side by side (the first at
    // samples, rows stride samples apart, each 8 samples right of the
    // last), divided by the table and rounded, 64 values a block into out.
    // Each block comes out transposed: coefficient (row v, column u) at
    // u * 8 + v. Values stay within +-1023, the range of baseline codes.
    void (*quantizedDcts)(const int16_t* samples, size_t stride, size_t count,
                          const QuantDivisors& divisors, int16_t* out);
};

const JpegEncodeDsp& JpegEncodeDspFor(SimdLevel level);
const JpegEncodeDsp& JpegEncodeDspAvx2();

}  // namespace pixlode
