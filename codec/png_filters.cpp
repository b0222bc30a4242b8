/*
 * Filters a row in all five PNG ways in one pass and returns the version with the smallest sum of
 * signed magnitudes. The constructor gives each candidate buffer its type byte; Adaptive rewrites
 * only what follows it. Loads reach left of the row and past its end, so both inputs rely on
 * PngRowBuffer's zeros in front and room behind.
 */
#include "png_filters.h"

#include <emmintrin.h>

namespace pixlode {
namespace {

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// |byte as signed| summed into two 64-bit lanes.
inline __m128i AddMagnitudes(__m128i sum, __m128i v) {
    const __m128i zero = _mm_setzero_si128();
    // The smaller of v and -v, as unsigned bytes, is the magnitude: 0xFE gives min(254, 2) = 2.
    // The sum of differences from zero then adds up eight bytes per lane.
    return _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero));
}

inline uint32_t Total(__m128i sum) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum)) +
           static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sum, 8)));
}

inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// The Paeth predictor of 8 pixels' bytes in 16-bit lanes.
inline __m128i Paeth16(__m128i a, __m128i b, __m128i c) {
    // With p = a + b - c, these are the distances from p to a, b and c. For a = 10, b = 20, c =
    // 12: p = 18, the distances are 8, 2 and 6, and b is chosen.
    const __m128i pa = Abs16(_mm_sub_epi16(b, c));
    const __m128i pb = Abs16(_mm_sub_epi16(a, c));
    const __m128i pc = Abs16(_mm_add_epi16(_mm_sub_epi16(a, c), _mm_sub_epi16(b, c)));
    // a when pa <= pb and pa <= pc; else b when pb <= pc; else c.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bc = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
    return _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a));
}

inline __m128i PaethPredictor(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Paeth16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                               _mm_unpacklo_epi8(c, zero));
    const __m128i hi = Paeth16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
                               _mm_unpackhi_epi8(c, zero));
    // The 16-bit lanes were needed for differences down to -510; each result is one of the input
    // bytes, so packing never saturates.
    return _mm_packus_epi16(lo, hi);
}

}  // namespace

PngFilter::PngFilter(size_t bytes) : bytes_(bytes) {
    for (int f = 0; f < 5; ++f) {
        // One type byte, the row, and slack for the last group, which is stored as 16 whole bytes.
        candidates_[f].assign(bytes + 1 + 32, 0);
        candidates_[f][0] = static_cast<uint8_t>(f);
    }
}

const uint8_t* PngFilter::Adaptive(const PngRowBuffer& rowBuffer, const PngRowBuffer& priorBuffer,
                                   int bpp) {
    const uint8_t* row = rowBuffer.data();
    const uint8_t* prior = priorBuffer.data();
    uint8_t* out[5];
    for (int f = 0; f < 5; ++f) out[f] = candidates_[f].data() + 1;
    __m128i sums[5];
    for (__m128i& s : sums) s = _mm_setzero_si128();

    for (size_t i = 0; i < bytes_; i += 16) {
        const __m128i x = Load(row + i);
        // For i = 0 this reads the zeros in front of the row. Neighbours are unfiltered bytes, so
        // the 16 results do not depend on each other.
        const __m128i a = Load(row + i - bpp);      // the byte one pixel left
        const __m128i b = Load(prior + i);          // the byte above
        const __m128i c = Load(prior + i - bpp);    // above and left
        // _mm_avg_epu8 rounds up but PNG's average rounds down, so 1 comes off where a + b is odd:
        // 3 and 6 give 5, then 4.
        const __m128i average =
            _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
        // The order must match the type bytes set in the constructor: none, sub, up, average,
        // Paeth.
        __m128i v[5] = {x, _mm_sub_epi8(x, a), _mm_sub_epi8(x, b), _mm_sub_epi8(x, average),
                        _mm_sub_epi8(x, PaethPredictor(a, b, c))};
        if (i + 16 > bytes_) {
            // Bytes past the row count for nothing.
            alignas(16) uint8_t keep[16] = {};
            for (size_t k = 0; k < bytes_ - i; ++k) keep[k] = 0xFF;
            const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(keep));
            for (int f = 0; f < 5; ++f) {
                Store(out[f] + i, v[f]);
                sums[f] = AddMagnitudes(sums[f], _mm_and_si128(v[f], mask));
            }
            break;
        }
        for (int f = 0; f < 5; ++f) {
            Store(out[f] + i, v[f]);
            sums[f] = AddMagnitudes(sums[f], v[f]);
        }
    }
    int best = 0;
    uint32_t bestSum = Total(sums[0]);
    // On a tie the lower filter type stays.
    for (int f = 1; f < 5; ++f)
        if (const uint32_t sum = Total(sums[f]); sum < bestSum) best = f, bestSum = sum;
    return candidates_[best].data();
}

}  // namespace pixlode
