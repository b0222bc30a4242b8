// The encoder's vector arithmetic written once over the operations of a
// SIMD level (simd_ops.h): colour conversion and the forward DCT with
// quantisation. With Avx2 each call does two jobs side by side: sixteen
// pixels instead of eight, two blocks instead of one. Included by one
// source file per level, each compiled for its instructions.
#pragma once

#include "jpeg_transform.h"
#include "simd_ops.h"

#include <cstring>

namespace pixlode {
namespace {

// Colour conversion in 14-bit fixed point; each row of factors sums to
// 16384 (Y) or 0 (Cb, Cr).
constexpr int kColourBits = 14;
constexpr int16_t kYr = 4899, kYg = 9617, kYb = 1868;
constexpr int16_t kCbR = -2765, kCbG = -5427, kCbB = 8192;
constexpr int16_t kCrR = 8192, kCrG = -6860, kCrB = -1332;

// Pixels one a 32-bit lane (B, G, R, anything) to Y, Cb, Cr in 32-bit lanes.
template <typename Ops>
inline void Ycc(typename Ops::V pixels, typename Ops::V& y, typename Ops::V& cb,
                typename Ops::V& cr) {
    using V = typename Ops::V;
    const V byte = Ops::Set32(0xFF);
    const V b = Ops::And(pixels, byte);
    const V rg = Ops::Or(Ops::And(Ops::Srli32(pixels, 16), byte),
                         Ops::Slli32(Ops::And(Ops::Srli32(pixels, 8), byte), 16));
    // Y is level-shifted here; Cb and Cr are centred on 0 already. Their
    // rounding stays below one half so that 127.5 cannot round up to 128.
    const V yOffset = Ops::Set32((1 << (kColourBits - 1)) - (128 << kColourBits));
    const V cOffset = Ops::Set32((1 << (kColourBits - 1)) - 1);
    const auto convert = [&](int16_t r, int16_t g, int16_t bl, V offset) {
        return Ops::Srai32(Ops::Add32(Ops::Add32(Ops::Madd(rg, Ops::Set32(PairOf(r, g))),
                                                 Ops::Madd(b, Ops::Set32(PairOf(bl, 0)))),
                                      offset),
                           kColourBits);
    };
    y = convert(kYr, kYg, kYb, yOffset);
    cb = convert(kCbR, kCbG, kCbB, cOffset);
    cr = convert(kCrR, kCrG, kCrB, cOffset);
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Four 3-byte pixels into 32-bit lanes.
inline __m128i LoadBgr4(const uint8_t* p) {
    return _mm_setr_epi32(static_cast<int>(Load32(p)), static_cast<int>(Load32(p + 3)),
                          static_cast<int>(Load32(p + 6)), static_cast<int>(Load32(p + 9)));
}

// Eight pixels with 128-bit vectors.
inline void BgrToYcc8(const uint8_t* bgr, int16_t* y, int16_t* cb, int16_t* cr) {
    __m128i y0, cb0, cr0, y1, cb1, cr1;
    Ycc<Sse2>(LoadBgr4(bgr), y0, cb0, cr0);
    Ycc<Sse2>(LoadBgr4(bgr + 12), y1, cb1, cr1);
    Sse2::Store(y, _mm_packs_epi32(y0, y1));
    Sse2::Store(cb, _mm_packs_epi32(cb0, cb1));
    Sse2::Store(cr, _mm_packs_epi32(cr0, cr1));
}

// The integer DCT of the IJG library's "slow" method (Loeffler, Ligtenberg
// and Moschytz), on 8 columns at once: 13-bit factors, and 2 bits more
// precision kept between the passes.
constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;
constexpr int16_t F0298 = 2446, F0390 = 3196, F0541 = 4433, F0765 = 6270, F0899 = 7373,
                  F1175 = 9633, F1501 = 12299, F1847 = 15137, F1961 = 16069, F2053 = 16819,
                  F2562 = 20995, F3072 = 25172;

// (a * first + b * second) for pairs of a and b, rounded and shifted down.
template <typename Ops>
inline typename Ops::V Rotate(typename Ops::V lo, typename Ops::V hi, int32_t factors, int shift) {
    const typename Ops::V round = Ops::Set32(1 << (shift - 1)), f = Ops::Set32(factors);
    return Ops::Packs32(Ops::Srai32(Ops::Add32(Ops::Madd(lo, f), round), shift),
                        Ops::Srai32(Ops::Add32(Ops::Madd(hi, f), round), shift));
}

// Sums of two rotations (the odd part), rounded and shifted down.
template <typename Ops>
inline typename Ops::V RotateSum(typename Ops::V lo1, typename Ops::V hi1, int32_t f1,
                                 typename Ops::V lo2, typename Ops::V hi2, int32_t f2, int shift) {
    using V = typename Ops::V;
    const V round = Ops::Set32(1 << (shift - 1)), a = Ops::Set32(f1), b = Ops::Set32(f2);
    const V l = Ops::Srai32(Ops::Add32(Ops::Add32(Ops::Madd(lo1, a), Ops::Madd(lo2, b)), round), shift);
    const V h = Ops::Srai32(Ops::Add32(Ops::Add32(Ops::Madd(hi1, a), Ops::Madd(hi2, b)), round), shift);
    return Ops::Packs32(l, h);
}

// One pass over 8 vectors: element k of each lane's column is v[k].
template <typename Ops, bool kFirstPass>
inline void Dct8(typename Ops::V v[8]) {
    using V = typename Ops::V;
    const V tmp0 = Ops::Add16(v[0], v[7]), tmp7 = Ops::Sub16(v[0], v[7]);
    const V tmp1 = Ops::Add16(v[1], v[6]), tmp6 = Ops::Sub16(v[1], v[6]);
    const V tmp2 = Ops::Add16(v[2], v[5]), tmp5 = Ops::Sub16(v[2], v[5]);
    const V tmp3 = Ops::Add16(v[3], v[4]), tmp4 = Ops::Sub16(v[3], v[4]);
    const int shift = kFirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;

    // Even part.
    const V tmp10 = Ops::Add16(tmp0, tmp3), tmp13 = Ops::Sub16(tmp0, tmp3);
    const V tmp11 = Ops::Add16(tmp1, tmp2), tmp12 = Ops::Sub16(tmp1, tmp2);
    if (kFirstPass) {
        v[0] = Ops::Slli16(Ops::Add16(tmp10, tmp11), kPass1Bits);
        v[4] = Ops::Slli16(Ops::Sub16(tmp10, tmp11), kPass1Bits);
    } else {
        const V round = Ops::Set16(1 << (kPass1Bits - 1));
        v[0] = Ops::Srai16(Ops::Add16(Ops::Add16(tmp10, tmp11), round), kPass1Bits);
        v[4] = Ops::Srai16(Ops::Add16(Ops::Sub16(tmp10, tmp11), round), kPass1Bits);
    }
    const V e_lo = Ops::UnpackLo16(tmp13, tmp12), e_hi = Ops::UnpackHi16(tmp13, tmp12);
    v[2] = Rotate<Ops>(e_lo, e_hi, PairOf(F0541 + F0765, F0541), shift);
    v[6] = Rotate<Ops>(e_lo, e_hi, PairOf(F0541, F0541 - F1847), shift);

    // Odd part.
    const V z3 = Ops::Add16(tmp4, tmp6), z4 = Ops::Add16(tmp5, tmp7);
    const V z_lo = Ops::UnpackLo16(z3, z4), z_hi = Ops::UnpackHi16(z3, z4);
    const V t47_lo = Ops::UnpackLo16(tmp4, tmp7), t47_hi = Ops::UnpackHi16(tmp4, tmp7);
    const V t56_lo = Ops::UnpackLo16(tmp5, tmp6), t56_hi = Ops::UnpackHi16(tmp5, tmp6);
    const int32_t fz3 = PairOf(F1175 - F1961, F1175), fz4 = PairOf(F1175, F1175 - F0390);
    v[7] = RotateSum<Ops>(t47_lo, t47_hi, PairOf(F0298 - F0899, -F0899), z_lo, z_hi, fz3, shift);
    v[1] = RotateSum<Ops>(t47_lo, t47_hi, PairOf(-F0899, F1501 - F0899), z_lo, z_hi, fz4, shift);
    v[5] = RotateSum<Ops>(t56_lo, t56_hi, PairOf(F2053 - F2562, -F2562), z_lo, z_hi, fz4, shift);
    v[3] = RotateSum<Ops>(t56_lo, t56_hi, PairOf(-F2562, F3072 - F2562), z_lo, z_hi, fz3, shift);
}

// The DCT of the block (or, with Avx2, the two blocks side by side) whose
// rows v holds, divided by the table and rounded into out[u] (vector u:
// the coefficients u * 8 .. u * 8 + 7 of the transposed block).
template <typename Ops>
inline void QuantizedDct(typename Ops::V v[8], const QuantDivisors& divisors, typename Ops::V out[8]) {
    using V = typename Ops::V;
    // Columns first (lane-wise down the rows), then, transposed, the rows.
    Dct8<Ops, true>(v);
    Transpose8<Ops>(v);
    Dct8<Ops, false>(v);
    const V low = Ops::Set16(-1023), high = Ops::Set16(1023);
    for (int u = 0; u < 8; ++u) {
        const V lo = Ops::Srai32(Ops::UnpackLo16(v[u], v[u]), 16);
        const V hi = Ops::Srai32(Ops::UnpackHi16(v[u], v[u]), 16);
        const V a = Ops::RoundToInt(Ops::MulF(Ops::ToFloat(lo), Ops::LoadHalfFloats(divisors.reciprocal + u * 8)));
        const V b = Ops::RoundToInt(Ops::MulF(Ops::ToFloat(hi), Ops::LoadHalfFloats(divisors.reciprocal + u * 8 + 4)));
        out[u] = Ops::Min16(Ops::Max16(Ops::Packs32(a, b), low), high);
    }
}

// One block with 128-bit vectors.
inline void QuantizedDctBlock(const int16_t* samples, size_t stride, const QuantDivisors& divisors,
                              int16_t* out) {
    __m128i v[8], q[8];
    for (int row = 0; row < 8; ++row) v[row] = Sse2::Load(samples + row * stride);
    QuantizedDct<Sse2>(v, divisors, q);
    for (int u = 0; u < 8; ++u) Sse2::Store(out + u * 8, q[u]);
}

}  // namespace
}  // namespace pixlode
