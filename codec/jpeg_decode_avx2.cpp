// The decoder's arithmetic with AVX2, compiled for it alone (see the
// build): used only where the processor has it. Colour conversion takes
// 32 pixels at a time. Nothing from the standard library's templates is
// used here: an out-of-line copy of one, compiled for AVX2, could be the
// copy the whole library ends up calling.
#include "jpeg_decode_dsp.h"
#include "jpeg_decode_kernels.h"

namespace pixlode {
namespace {


// Byte shuffles that spread 16 pixels' planes over 48 interleaved bytes:
// kSpread[part][channel] picks, for bytes 16 * part .. + 15 of the row,
// the pixel whose channel sits there (0x80 elsewhere).
struct SpreadMasks {
    alignas(16) int8_t mask[3][3][16];
};
constexpr SpreadMasks Spread() {
    SpreadMasks s{};
    for (int part = 0; part < 3; ++part)
        for (int channel = 0; channel < 3; ++channel)
            for (int j = 0; j < 16; ++j) {
                const int at = 16 * part + j;
                s.mask[part][channel][j] = static_cast<int8_t>(at % 3 == channel ? at / 3 : 0x80);
            }
    return s;
}
constexpr SpreadMasks kSpread = Spread();

inline __m256i Mask(int part, int channel) {
    const __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread.mask[part][channel]));
    return _mm256_broadcastsi128_si256(m);
}

// 32 pixels: each 128-bit half of the planes holds 16 of them in order.
inline void Ycc32(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out) {
    __m256i planes[3];
    YccToBgrPlanes<Avx2>(y, cb, cr, planes);
    __m256i parts[3];
    for (int part = 0; part < 3; ++part)
        parts[part] = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(planes[0], Mask(part, 0)),
                            _mm256_shuffle_epi8(planes[1], Mask(part, 1))),
            _mm256_shuffle_epi8(planes[2], Mask(part, 2)));
    // parts[k]: bytes 16k.. of pixels 0-15 below, of pixels 16-31 above.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permute2x128_si256(parts[0], parts[1], 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                        _mm256_permute2x128_si256(parts[2], parts[0], 0x30));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64),
                        _mm256_permute2x128_si256(parts[1], parts[2], 0x31));
}

void YccToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* bgr, size_t count) {
    size_t x = 0;
    for (; x + 32 <= count; x += 32) Ycc32(y + x, cb + x, cr + x, bgr + 3 * x);
    if (x < count) {
        uint8_t last[96];
        Ycc32(y + x, cb + x, cr + x, last);
        std::memcpy(bgr + 3 * x, last, 3 * (count - x));
    }
}

// Rows two to a vector, 8 bytes each, block A's in the low half, block B's
// (whose tile starts tileWidth bytes to the right) in the high one.
struct TwoBlockStore {
    size_t tileWidth;
    void operator()(const __m256i bytes[4], uint8_t* out, size_t stride) const {
        for (int r = 0; r < 4; ++r) {
            const __m128i a = _mm256_castsi256_si128(bytes[r]), b = _mm256_extracti128_si256(bytes[r], 1);
            uint8_t* row = out + 2 * r * stride;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row), a);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + tileWidth), b);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + stride), _mm_unpackhi_epi64(a, a));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + stride + tileWidth), _mm_unpackhi_epi64(b, b));
        }
    }
};

inline bool AllZero(__m256i v) { return _mm256_testz_si256(v, v) != 0; }

// Two blocks side by side, whose transforms are both needed, in one go;
// the same checks as the one-block transform.
template <bool kWide, bool kTall>
bool IdctPair(const int16_t* coefficients, const int16_t* quant, uint8_t* out, size_t stride) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i in[8];
    __m256i exact = _mm256_cmpeq_epi16(zero, zero), columnSum = zero;
    for (int k = 0; k < 8; ++k) {
        const __m256i c = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * k))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 64 + 8 * k)), 1);
        const __m256i q = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(quant + 8 * k)));
        in[k] = _mm256_mullo_epi16(c, q);
        exact = _mm256_and_si256(exact, _mm256_cmpeq_epi16(_mm256_mulhi_epi16(c, q), _mm256_srai_epi16(in[k], 15)));
        columnSum = _mm256_adds_epu16(columnSum, _mm256_abs_epi16(in[k]));
    }
    const __m256i tooWide = _mm256_subs_epu16(columnSum, _mm256_set1_epi16(idct::kMaxColumnSum));
    if (!AllZero(_mm256_xor_si256(exact, _mm256_cmpeq_epi16(zero, zero))) || !AllZero(tooWide))
        return false;
    __m256i outOfRange = zero;
    IdctBlocks<Avx2, kWide, kTall>(in, out, stride, TwoBlockStore{static_cast<size_t>(8) << kWide},
                                   outOfRange);
    return AllZero(outOfRange);
}

// Whether a block has its DC alone.
inline bool DcOnly(const int16_t* c) {
    const __m256i lowMask = _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    __m256i any = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)), lowMask);
    for (int i = 16; i < 64; i += 16)
        any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + i)));
    return AllZero(any);
}

template <bool kWide, bool kTall>
bool IdctRow(const int16_t* coefficients, size_t count, const int16_t* quant, uint8_t* out,
             size_t stride) {
    const JpegDecodeDsp::Idct one = JpegDecodeDspSse2().idct[kTall][kWide];
    constexpr size_t kTile = static_cast<size_t>(8) << kWide;
    size_t i = 0;
    for (; i + 2 <= count; i += 2, coefficients += 128, out += 2 * kTile) {
        if (DcOnly(coefficients) || DcOnly(coefficients + 64)) {
            if (!one(coefficients, quant, out, stride) ||
                !one(coefficients + 64, quant, out + kTile, stride))
                return false;
        } else if (!IdctPair<kWide, kTall>(coefficients, quant, out, stride)) {
            return false;
        }
    }
    return i == count || one(coefficients, quant, out, stride);
}

JpegDecodeDsp MakeAvx2() {
    JpegDecodeDsp dsp = JpegDecodeDspSse2();
    dsp.idctRow[0][0] = IdctRow<false, false>;
    dsp.idctRow[0][1] = IdctRow<true, false>;
    dsp.idctRow[1][0] = IdctRow<false, true>;
    dsp.idctRow[1][1] = IdctRow<true, true>;
    dsp.yccToBgr = YccToBgr;
    return dsp;
}

}  // namespace

const JpegDecodeDsp& JpegDecodeDspAvx2() {
    static const JpegDecodeDsp dsp = MakeAvx2();
    return dsp;
}

}  // namespace pixlode
