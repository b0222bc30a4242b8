// The sample arithmetic of the JPEG encoder, eight samples at a time with
// SSE2: colour conversion, halving of chroma, and the forward DCT with
// quantisation. Samples are 16-bit and level-shifted (0..255 becomes
// -128..127), as the DCT takes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pixlode {

// Converts count pixels of B, G, R bytes to Y, Cb and Cr (the JFIF
// formulas). Works in groups of 8: the source must be readable for
// (count rounded up to 8) * 3 + 1 bytes and the outputs writable for count
// rounded up to 8 samples.
void BgrToYcc(const uint8_t* bgr, size_t count, int16_t* y, int16_t* cb, int16_t* cr);

// Grey bytes to samples; same rounding up as BgrToYcc.
void GrayToSamples(const uint8_t* gray, size_t count, int16_t* out);

// Averages 2x2 samples of two rows of 2 * outCount samples into outCount,
// with the rounding alternating between columns so that it does not drift
// one way. outCount is a multiple of 8.
void Downsample2x2(const int16_t* row0, const int16_t* row1, size_t outCount, int16_t* out);

// A quantisation table prepared for QuantizedDct.
struct QuantDivisors {
    alignas(16) float reciprocal[64];
};
// quant: the 64 divisors in natural (row-major) order.
QuantDivisors MakeDivisors(const std::array<uint8_t, 64>& quant);

// The integer DCT of the 8x8 block at samples (rows stride samples apart),
// divided by the table and rounded. The result is transposed: coefficient
// (row v, column u) lands at out[u * 8 + v]. Values stay within +-1023,
// the range of baseline codes.
void QuantizedDct(const int16_t* samples, size_t stride, const QuantDivisors& divisors,
                  int16_t out[64]);

}  // namespace pixlode
