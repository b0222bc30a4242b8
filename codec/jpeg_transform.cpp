/*
 * Prepares picture samples for entropy coding: rows become level-shifted samples, chroma may be
 * halved, and blocks become quantised DCT coefficients. Colour conversion and the DCT are reached
 * through a function table picked by SIMD level; the other steps have one form for every level.
 */
#include "jpeg_transform.h"

#include "jpeg_encode_kernels.h"

namespace pixlode {
namespace {

inline void Store(int16_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }
inline __m128i Load(const int16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

void BgrToYccSse2(const uint8_t* bgr, size_t count, int16_t* y, int16_t* cb, int16_t* cr) {
    for (size_t x = 0; x < count; x += 8, bgr += 24) BgrToYcc8(bgr, y + x, cb + x, cr + x);
}

// Takes count blocks lying side by side: the input moves 8 columns per block, the output 64
// coefficients.
void QuantizedDctsSse2(const int16_t* samples, size_t stride, size_t count,
                       const QuantDivisors& divisors, int16_t* out) {
    for (size_t i = 0; i < count; ++i, samples += 8, out += 64)
        QuantizedDctBlock(samples, stride, divisors, out);
}

const JpegEncodeDsp kSse2 = {BgrToYccSse2, QuantizedDctsSse2};

}  // namespace

const JpegEncodeDsp& JpegEncodeDspFor(SimdLevel level) {
    return level == SimdLevel::kAvx2 ? JpegEncodeDspAvx2() : kSse2;
}

// Handles whole groups of 8, so both buffers need room for count rounded up to 8.
void GrayToSamples(const uint8_t* gray, size_t count, int16_t* out) {
    const __m128i shift = _mm_set1_epi16(128);
    for (size_t x = 0; x < count; x += 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gray + x));
        Store(out + x, _mm_sub_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), shift));
    }
}

void Downsample2x2(const int16_t* row0, const int16_t* row1, size_t outCount, int16_t* out) {
    const __m128i ones = _mm_set1_epi16(1);
    // Alternating the bias stops halves from always rounding up: four samples summing to 2 give 0
    // in even columns and 1 in odd ones.
    const __m128i bias = _mm_setr_epi32(1, 2, 1, 2);
    for (size_t x = 0; x < outCount; x += 8) {
        const __m128i lo = _mm_add_epi16(Load(row0 + 2 * x), Load(row1 + 2 * x));
        const __m128i hi = _mm_add_epi16(Load(row0 + 2 * x + 8), Load(row1 + 2 * x + 8));
        const __m128i l = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(lo, ones), bias), 2);
        const __m128i h = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(hi, ones), bias), 2);
        Store(out + x, _mm_packs_epi32(l, h));
    }
}

QuantDivisors MakeDivisors(const std::array<uint8_t, 64>& quant) {
    // The DCT's results are 8 times the coefficients; the block comes out
    // transposed.
    QuantDivisors d;
    // Quant entries must be non-zero, which ScaleQuant's clamp ensures. A step of 11 at row 0,
    // column 1 is stored as 1/88 at index 8.
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) d.reciprocal[u * 8 + v] = 1.0f / (8.0f * quant[v * 8 + u]);
    return d;
}

}  // namespace pixlode
