// The encoder's arithmetic with AVX2, compiled for it alone (see the
// build): sixteen pixels and two blocks at a time, the same numbers as the
// SSE2 path. Like jpeg_decode_avx2.cpp, it uses no templates of the
// standard library.
#include "jpeg_encode_kernels.h"
#include "jpeg_transform.h"

namespace pixlode {
namespace {

// Eight 3-byte pixels into 32-bit lanes.
inline __m256i LoadBgr8(const uint8_t* p) {
    return _mm256_setr_epi32(static_cast<int>(Load32(p)), static_cast<int>(Load32(p + 3)),
                             static_cast<int>(Load32(p + 6)), static_cast<int>(Load32(p + 9)),
                             static_cast<int>(Load32(p + 12)), static_cast<int>(Load32(p + 15)),
                             static_cast<int>(Load32(p + 18)), static_cast<int>(Load32(p + 21)));
}

// Two vectors of eight 32-bit values to sixteen 16-bit ones in order.
inline __m256i Pack16(__m256i a, __m256i b) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

void BgrToYcc(const uint8_t* bgr, size_t count, int16_t* y, int16_t* cb, int16_t* cr) {
    size_t x = 0;
    for (; x + 16 <= count; x += 16, bgr += 48) {
        __m256i y0, cb0, cr0, y1, cb1, cr1;
        Ycc<Avx2>(LoadBgr8(bgr), y0, cb0, cr0);
        Ycc<Avx2>(LoadBgr8(bgr + 24), y1, cb1, cr1);
        Avx2::Store(y + x, Pack16(y0, y1));
        Avx2::Store(cb + x, Pack16(cb0, cb1));
        Avx2::Store(cr + x, Pack16(cr0, cr1));
    }
    if (x < count) BgrToYcc8(bgr, y + x, cb + x, cr + x);  // the last 8
}

void QuantizedDcts(const int16_t* samples, size_t stride, size_t count,
                   const QuantDivisors& divisors, int16_t* out) {
    size_t i = 0;
    // Two blocks side by side are one row of 16 samples.
    for (; i + 2 <= count; i += 2, samples += 16, out += 128) {
        __m256i v[8], q[8];
        for (int row = 0; row < 8; ++row) v[row] = Avx2::Load(samples + row * stride);
        QuantizedDct<Avx2>(v, divisors, q);
        for (int u = 0; u < 8; ++u) {
            Sse2::Store(out + u * 8, _mm256_castsi256_si128(q[u]));
            Sse2::Store(out + 64 + u * 8, _mm256_extracti128_si256(q[u], 1));
        }
    }
    if (i < count) QuantizedDctBlock(samples, stride, divisors, out);
}

const JpegEncodeDsp kAvx2 = {BgrToYcc, QuantizedDcts};

}  // namespace

const JpegEncodeDsp& JpegEncodeDspAvx2() { return kAvx2; }

}  // namespace pixlode
