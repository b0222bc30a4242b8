// The decoder's arithmetic with SSE2, which every processor it runs on has.
#include "jpeg_decode_dsp.h"
#include "jpeg_decode_kernels.h"

#include <algorithm>

namespace pixlode {
namespace {

// Rows two to a vector, 8 bytes each.
struct RowPairStore {
    void operator()(const __m128i bytes[4], uint8_t* out, size_t stride) const {
        for (int r = 0; r < 4; ++r) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * r * stride), bytes[r]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (2 * r + 1) * stride),
                             _mm_unpackhi_epi64(bytes[r], bytes[r]));
        }
    }
};

template <bool kWide, bool kTall>
bool Idct(const int16_t* coefficients, const int16_t* quant, uint8_t* out, size_t stride) {
    const __m128i zero = _mm_setzero_si128();
    __m128i in[8];
    // Whether any AC coefficient is set: most blocks of a photograph's
    // chroma, and many of its brightness, have the DC alone, and the
    // transform is then one value everywhere.
    __m128i any = _mm_and_si128(Sse2::Load(coefficients), _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
    // Whether each product fits in 16 bits (its high half is its sign),
    // and each column's sum of magnitudes keeps pass 1 within 16 bits.
    __m128i exact = _mm_cmpeq_epi16(zero, zero), columnSum = zero;
    for (int k = 0; k < 8; ++k) {
        const __m128i c = Sse2::Load(coefficients + 8 * k), q = Sse2::Load(quant + 8 * k);
        if (k) any = _mm_or_si128(any, c);
        in[k] = _mm_mullo_epi16(c, q);
        exact = _mm_and_si128(exact, _mm_cmpeq_epi16(_mm_mulhi_epi16(c, q), _mm_srai_epi16(in[k], 15)));
        columnSum = _mm_adds_epu16(columnSum, _mm_max_epi16(in[k], _mm_sub_epi16(zero, in[k])));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, zero)) == 0xFFFF) {
        const int sample = idct::DcOnlySample(coefficients[0] * quant[0]);
        if (sample < idct::kLowestSample || sample > idct::kHighestSample) return false;
        const int value = std::clamp(sample + 128, 0, 255);
        for (int r = 0; r < (8 << kTall); ++r) std::memset(out + r * stride, value, 8 << kWide);
        return true;
    }
    const __m128i tooWide = _mm_subs_epu16(columnSum, _mm_set1_epi16(idct::kMaxColumnSum));
    if (_mm_movemask_epi8(exact) != 0xFFFF || _mm_movemask_epi8(_mm_cmpeq_epi16(tooWide, zero)) != 0xFFFF)
        return false;
    __m128i outOfRange = zero;
    IdctBlocks<Sse2, kWide, kTall>(in, out, stride, RowPairStore{}, outOfRange);
    return _mm_movemask_epi8(outOfRange) == 0;
}

// Four pixels of B, G, R, 0 (one a 32-bit lane) to 12 bytes at the bottom.
inline __m128i Pack3(__m128i bgr0) {
    const __m128i low3 = _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF);
    const __m128i next3 = _mm_set_epi32(0xFFFF, 0xFF000000, 0xFFFF, 0xFF000000);
    // Each 64-bit half: pixel 0's bytes, then pixel 1's right after them.
    const __m128i halves = _mm_or_si128(_mm_and_si128(bgr0, low3),
                                        _mm_and_si128(_mm_srli_epi64(bgr0, 8), next3));
    const __m128i lowHalf = _mm_set_epi32(0, 0, -1, -1);
    return _mm_or_si128(_mm_and_si128(halves, lowHalf),
                        _mm_srli_si128(_mm_andnot_si128(lowHalf, halves), 2));
}

// 16 pixels of B, G and R bytes to 48 bytes B, G, R, ...
inline void Interleave16(__m128i b, __m128i g, __m128i r, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
    const __m128i r0Lo = _mm_unpacklo_epi8(r, zero), r0Hi = _mm_unpackhi_epi8(r, zero);
    const __m128i p0 = Pack3(_mm_unpacklo_epi16(bgLo, r0Lo));
    const __m128i p1 = Pack3(_mm_unpackhi_epi16(bgLo, r0Lo));
    const __m128i p2 = Pack3(_mm_unpacklo_epi16(bgHi, r0Hi));
    const __m128i p3 = Pack3(_mm_unpackhi_epi16(bgHi, r0Hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                     _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                     _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
}

inline void Ycc16(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out) {
    __m128i planes[3];
    YccToBgrPlanes<Sse2>(y, cb, cr, planes);
    Interleave16(planes[0], planes[1], planes[2], out);
}

void YccToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* bgr, size_t count) {
    size_t x = 0;
    for (; x + 16 <= count; x += 16) Ycc16(y + x, cb + x, cr + x, bgr + 3 * x);
    if (x < count) {
        uint8_t last[48];
        Ycc16(y + x, cb + x, cr + x, last);
        std::memcpy(bgr + 3 * x, last, 3 * (count - x));
    }
}

template <bool kWide, bool kTall>
bool IdctRow(const int16_t* coefficients, size_t count, const int16_t* quant, uint8_t* out,
             size_t stride) {
    for (size_t i = 0; i < count; ++i, coefficients += 64, out += 8 << kWide)
        if (!Idct<kWide, kTall>(coefficients, quant, out, stride)) return false;
    return true;
}

const JpegDecodeDsp kSse2 = {
    {{Idct<false, false>, Idct<true, false>}, {Idct<false, true>, Idct<true, true>}},
    {{IdctRow<false, false>, IdctRow<true, false>}, {IdctRow<false, true>, IdctRow<true, true>}},
    YccToBgr,
};

}  // namespace

const JpegDecodeDsp& JpegDecodeDspSse2() { return kSse2; }

const JpegDecodeDsp& JpegDecodeDspFor(SimdLevel level) {
    return level == SimdLevel::kAvx2 ? JpegDecodeDspAvx2() : JpegDecodeDspSse2();
}

}  // namespace pixlode
