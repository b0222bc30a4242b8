/*
 * Turns rows of pixel bytes into quantised 8x8 DCT coefficients. BgrToYcc or GrayToSamples makes
 * the level-shifted samples, Downsample2x2 averages two chroma rows into one of half the width,
 * and QuantizedDct runs a block through two passes of Dct8 with a Transpose8 between them, then
 * multiplies by the reciprocals that MakeDivisors prepared. Divisors and coefficients share one
 * transposed layout, so neither can change without the other. Nothing is kept between calls: the
 * caller owns every buffer.
 */
#include "jpeg_transform.h"

#include <cstring>

#include <emmintrin.h>

namespace pixlode {
namespace {

// Two 16-bit factors for _mm_madd_epi16 on interleaved pairs (a, b): a * first + b * second.
__m128i Pair(int16_t first, int16_t second) {
    // The casts through uint16_t keep the sign bits of a negative first factor from spilling over
    // the second one in the upper half.
    return _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16) |
                                               static_cast<uint16_t>(first)));
}

// Colour conversion in 14-bit fixed point; each row of factors sums to
// 16384 (Y) or 0 (Cb, Cr).
constexpr int kColourBits = 14;
// Fractions times 16384: 0.299 becomes 4899. As the Cb and Cr factors cancel out, a grey pixel
// gives exactly 0 for both and its own value minus 128 for Y.
constexpr int16_t kYr = 4899, kYg = 9617, kYb = 1868;
constexpr int16_t kCbR = -2765, kCbG = -5427, kCbB = 8192;
constexpr int16_t kCrR = 8192, kCrG = -6860, kCrB = -1332;

// Four pixels, one a 32-bit lane (B, G, R, anything), to Y, Cb, Cr in
// 32-bit lanes.
inline void Ycc4(__m128i pixels, __m128i& y, __m128i& cb, __m128i& cr) {
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i b = _mm_and_si128(pixels, byte);
    // R goes into the low half of each lane and G into the high half, the order of the factor
    // pairs below. The masks drop the fourth byte, which belongs to the next pixel.
    const __m128i rg = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(pixels, 16), byte),
                                    _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(pixels, 8), byte), 16));
    // Y is level-shifted here; Cb and Cr are centred on 0 already. Their
    // rounding stays below one half so that 127.5 cannot round up to 128.
    const __m128i yOffset = _mm_set1_epi32((1 << (kColourBits - 1)) - (128 << kColourBits));
    const __m128i cOffset = _mm_set1_epi32((1 << (kColourBits - 1)) - 1);
    // White gives 255 * 16384 + 8192 - 2097152 = 2088960, shifted down to 127. Black gives
    // -2088960, and the arithmetic shift floors that to -128.
    y = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg, Pair(kYr, kYg)),
                                                   _mm_madd_epi16(b, Pair(kYb, 0))),
                                     yOffset),
                       kColourBits);
    // Pure blue gives 255 * 8192 + 8191 = 2097151, which shifts down to 127; one more would make
    // it 128.
    cb = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg, Pair(kCbR, kCbG)),
                                                    _mm_madd_epi16(b, Pair(kCbB, 0))),
                                      cOffset),
                        kColourBits);
    cr = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg, Pair(kCrR, kCrG)),
                                                    _mm_madd_epi16(b, Pair(kCrB, 0))),
                                      cOffset),
                        kColourBits);
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    // Pixels lie three bytes apart, so p is often unaligned; memcpy allows that where a cast
    // pointer would not.
    std::memcpy(&v, p, 4);
    return v;
}

// Four 3-byte pixels into 32-bit lanes.
inline __m128i LoadBgr4(const uint8_t* p) {
    // Each load takes one byte too many. The last one reads p[12], just past the four pixels,
    // hence the extra readable byte that BgrToYcc asks for.
    return _mm_setr_epi32(static_cast<int>(Load32(p)), static_cast<int>(Load32(p + 3)),
                          static_cast<int>(Load32(p + 6)), static_cast<int>(Load32(p + 9)));
}

// Unaligned access, so sample buffers and block positions need no 16-byte alignment.
inline void Store(int16_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }
inline __m128i Load(const int16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// The integer DCT of the IJG library's "slow" method (Loeffler, Ligtenberg
// and Moschytz), on 8 columns at once: 13-bit factors, and 2 bits more
// precision kept between the passes.
constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;
// Each factor is its value times 8192, so 0.541 becomes 4433. Sums handed to Pair must fit int16_t
// as well, as F0541 + F0765 = 10703 does.
constexpr int16_t F0298 = 2446, F0390 = 3196, F0541 = 4433, F0765 = 6270, F0899 = 7373,
                  F1175 = 9633, F1501 = 12299, F1847 = 15137, F1961 = 16069, F2053 = 16819,
                  F2562 = 20995, F3072 = 25172;

// (a * first + b * second) for pairs of a and b, rounded and shifted down.
inline __m128i Rotate(__m128i lo, __m128i hi, __m128i factors, int shift) {
    const __m128i round = _mm_set1_epi32(1 << (shift - 1));
    const __m128i l = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(lo, factors), round), shift);
    const __m128i h = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(hi, factors), round), shift);
    // lo held lanes 0 to 3 and hi lanes 4 to 7, so packing restores the column order.
    return _mm_packs_epi32(l, h);
}

// Sums of two rotations (the odd part), rounded and shifted down.
inline __m128i RotateSum(__m128i lo1, __m128i hi1, __m128i f1, __m128i lo2, __m128i hi2,
                         __m128i f2, int shift) {
    const __m128i round = _mm_set1_epi32(1 << (shift - 1));
    const __m128i l = _mm_srai_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(lo1, f1), _mm_madd_epi16(lo2, f2)), round), shift);
    const __m128i h = _mm_srai_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(hi1, f1), _mm_madd_epi16(hi2, f2)), round), shift);
    return _mm_packs_epi32(l, h);
}

// One pass over 8 vectors: element k of each lane's column is v[k].
template <bool kFirstPass>
inline void Dct8(__m128i v[8]) {
    // Sums of mirrored elements feed the even coefficients, differences the odd ones. All eight
    // inputs are read before any v[k] is written, which lets the pass work in place.
    const __m128i tmp0 = _mm_add_epi16(v[0], v[7]), tmp7 = _mm_sub_epi16(v[0], v[7]);
    const __m128i tmp1 = _mm_add_epi16(v[1], v[6]), tmp6 = _mm_sub_epi16(v[1], v[6]);
    const __m128i tmp2 = _mm_add_epi16(v[2], v[5]), tmp5 = _mm_sub_epi16(v[2], v[5]);
    const __m128i tmp3 = _mm_add_epi16(v[3], v[4]), tmp4 = _mm_sub_epi16(v[3], v[4]);
    // The first pass shifts by 11 and so leaves its results 4 times too large; the second shifts
    // by 15 and takes that factor out again.
    const int shift = kFirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;

    // Even part.
    const __m128i tmp10 = _mm_add_epi16(tmp0, tmp3), tmp13 = _mm_sub_epi16(tmp0, tmp3);
    const __m128i tmp11 = _mm_add_epi16(tmp1, tmp2), tmp12 = _mm_sub_epi16(tmp1, tmp2);
    if (kFirstPass) {
        v[0] = _mm_slli_epi16(_mm_add_epi16(tmp10, tmp11), kPass1Bits);
        v[4] = _mm_slli_epi16(_mm_sub_epi16(tmp10, tmp11), kPass1Bits);
    } else {
        // A block of -128 throughout leaves the first pass as -4096 and sums here to -32768, the
        // lowest int16_t, then shifts to -8192. Samples must therefore stay within -128..127: a
        // flat block of 128 would wrap.
        const __m128i round = _mm_set1_epi16(1 << (kPass1Bits - 1));
        v[0] = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(tmp10, tmp11), round), kPass1Bits);
        v[4] = _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(tmp10, tmp11), round), kPass1Bits);
    }
    const __m128i e_lo = _mm_unpacklo_epi16(tmp13, tmp12), e_hi = _mm_unpackhi_epi16(tmp13, tmp12);
    // The product both outputs share, (tmp12 + tmp13) * F0541, is folded into the factors, so one
    // multiply-add per output is enough.
    v[2] = Rotate(e_lo, e_hi, Pair(F0541 + F0765, F0541), shift);
    v[6] = Rotate(e_lo, e_hi, Pair(F0541, F0541 - F1847), shift);

    // Odd part.
    const __m128i z3 = _mm_add_epi16(tmp4, tmp6), z4 = _mm_add_epi16(tmp5, tmp7);
    const __m128i z_lo = _mm_unpacklo_epi16(z3, z4), z_hi = _mm_unpackhi_epi16(z3, z4);
    const __m128i t47_lo = _mm_unpacklo_epi16(tmp4, tmp7), t47_hi = _mm_unpackhi_epi16(tmp4, tmp7);
    const __m128i t56_lo = _mm_unpacklo_epi16(tmp5, tmp6), t56_hi = _mm_unpackhi_epi16(tmp5, tmp6);
    // The products shared by the odd outputs are folded in the same way: fz3 and fz4 carry the
    // F1175 term common to all four, and the pairs below carry F0899 or F2562.
    const __m128i fz3 = Pair(F1175 - F1961, F1175), fz4 = Pair(F1175, F1175 - F0390);
    v[7] = RotateSum(t47_lo, t47_hi, Pair(F0298 - F0899, -F0899), z_lo, z_hi, fz3, shift);
    v[1] = RotateSum(t47_lo, t47_hi, Pair(-F0899, F1501 - F0899), z_lo, z_hi, fz4, shift);
    v[5] = RotateSum(t56_lo, t56_hi, Pair(F2053 - F2562, -F2562), z_lo, z_hi, fz4, shift);
    v[3] = RotateSum(t56_lo, t56_hi, Pair(-F2562, F3072 - F2562), z_lo, z_hi, fz3, shift);
}

inline void Transpose8(__m128i v[8]) {
    // Interleaves 16-bit, then 32-bit, then 64-bit units, so that lane c of v[r] ends up in lane r
    // of v[c].
    const __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]), a1 = _mm_unpackhi_epi16(v[0], v[1]);
    const __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]), a3 = _mm_unpackhi_epi16(v[2], v[3]);
    const __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]), a5 = _mm_unpackhi_epi16(v[4], v[5]);
    const __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]), a7 = _mm_unpackhi_epi16(v[6], v[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    v[0] = _mm_unpacklo_epi64(b0, b4);
    v[1] = _mm_unpackhi_epi64(b0, b4);
    v[2] = _mm_unpacklo_epi64(b1, b5);
    v[3] = _mm_unpackhi_epi64(b1, b5);
    v[4] = _mm_unpacklo_epi64(b2, b6);
    v[5] = _mm_unpackhi_epi64(b2, b6);
    v[6] = _mm_unpacklo_epi64(b3, b7);
    v[7] = _mm_unpackhi_epi64(b3, b7);
}

}  // namespace

void BgrToYcc(const uint8_t* bgr, size_t count, int16_t* y, int16_t* cb, int16_t* cr) {
    // A count of 10 runs twice: it converts 16 pixels and reads 49 bytes.
    for (size_t x = 0; x < count; x += 8, bgr += 24) {
        __m128i y0, cb0, cr0, y1, cb1, cr1;
        Ycc4(LoadBgr4(bgr), y0, cb0, cr0);
        Ycc4(LoadBgr4(bgr + 12), y1, cb1, cr1);
        Store(y + x, _mm_packs_epi32(y0, y1));
        Store(cb + x, _mm_packs_epi32(cb0, cb1));
        Store(cr + x, _mm_packs_epi32(cr0, cr1));
    }
}

void GrayToSamples(const uint8_t* gray, size_t count, int16_t* out) {
    const __m128i shift = _mm_set1_epi16(128);
    for (size_t x = 0; x < count; x += 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gray + x));
        Store(out + x, _mm_sub_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), shift));
    }
}

void Downsample2x2(const int16_t* row0, const int16_t* row1, size_t outCount, int16_t* out) {
    const __m128i ones = _mm_set1_epi16(1);
    // A sum of 2 is a tie at 0.5: with bias 1 it becomes 0, with bias 2 it becomes 1. Even output
    // columns thus round ties down and odd ones up.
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
    // The factor 8 is taken out together with the divisor: an entry of 16 becomes 1/128. Entries
    // must not be 0.
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) d.reciprocal[u * 8 + v] = 1.0f / (8.0f * quant[v * 8 + u]);
    return d;
}

void QuantizedDct(const int16_t* samples, size_t stride, const QuantDivisors& divisors,
                  int16_t out[64]) {
    // Columns first (lane-wise down the rows), then, transposed, the rows.
    __m128i v[8];
    for (int row = 0; row < 8; ++row) v[row] = Load(samples + row * stride);
    Dct8<true>(v);
    // The second pass also works down the vectors, so rows must become columns first. Its output
    // is not turned back, which leaves u as the vector and v as the lane.
    Transpose8(v);
    Dct8<false>(v);

    const __m128i low = _mm_set1_epi16(-1023), high = _mm_set1_epi16(1023);
    for (int u = 0; u < 8; ++u) {
        // Pairing each value with itself and shifting right by 16 sign-extends it to 32 bits.
        const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v[u], v[u]), 16);
        const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v[u], v[u]), 16);
        // _mm_load_ps needs 16-byte alignment, which the alignas in QuantDivisors provides. The
        // conversion rounds to nearest, with ties to even by default.
        const __m128i a = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(lo), _mm_load_ps(divisors.reciprocal + u * 8)));
        const __m128i b =
            _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(hi), _mm_load_ps(divisors.reciprocal + u * 8 + 4)));
        // With a divisor of 1, a flat block of -128 reaches -1024 and is held at -1023.
        Store(out + u * 8, _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), low), high));
    }
}

}  // namespace pixlode
