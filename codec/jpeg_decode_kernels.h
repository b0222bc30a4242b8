// The decoder's vector arithmetic written once over the operations of a
// SIMD level (simd_ops.h). Included by one source file per level, each
// compiled for its instructions.
#pragma once

#include "jpeg_idct_matrix.h"
#include "simd_ops.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pixlode {
namespace {

// One 1-D pass over N outputs on eight input vectors: lane by lane, the
// library's sums and products, exactly.
template <typename Ops, int N>
inline void Pass(const typename Ops::V in[8], typename Ops::V out[N], int32_t round, int shift) {
    using V = typename Ops::V;
    const idct::Factors& f = N == 8 ? idct::kFactors8 : idct::kFactors16;
    const V p04l = Ops::UnpackLo16(in[0], in[4]), p04h = Ops::UnpackHi16(in[0], in[4]);
    const V p26l = Ops::UnpackLo16(in[2], in[6]), p26h = Ops::UnpackHi16(in[2], in[6]);
    const V p13l = Ops::UnpackLo16(in[1], in[3]), p13h = Ops::UnpackHi16(in[1], in[3]);
    const V p57l = Ops::UnpackLo16(in[5], in[7]), p57h = Ops::UnpackHi16(in[5], in[7]);
    const V r = Ops::Set32(round);
    for (int j = 0; j < N / 2; ++j) {
        const V e0 = Ops::Set32(PairOf(f.even[j][0], f.even[j][1]));
        const V e1 = Ops::Set32(PairOf(f.even[j][2], f.even[j][3]));
        const V o0 = Ops::Set32(PairOf(f.odd[j][0], f.odd[j][1]));
        const V o1 = Ops::Set32(PairOf(f.odd[j][2], f.odd[j][3]));
        const V el = Ops::Add32(Ops::Add32(Ops::Madd(p04l, e0), Ops::Madd(p26l, e1)), r);
        const V eh = Ops::Add32(Ops::Add32(Ops::Madd(p04h, e0), Ops::Madd(p26h, e1)), r);
        const V ol = Ops::Add32(Ops::Madd(p13l, o0), Ops::Madd(p57l, o1));
        const V oh = Ops::Add32(Ops::Madd(p13h, o0), Ops::Madd(p57h, o1));
        out[j] = Ops::Packs32(Ops::Srai32(Ops::Add32(el, ol), shift),
                              Ops::Srai32(Ops::Add32(eh, oh), shift));
        out[N - 1 - j] = Ops::Packs32(Ops::Srai32(Ops::Sub32(el, ol), shift),
                                      Ops::Srai32(Ops::Sub32(eh, oh), shift));
    }
}

// Eight vectors of one 8-sample row each (as 16-bit, before the level
// shift) to bytes: rows[r] receives the 8 samples of vector r.
template <typename Ops>
inline void LevelShiftRows(const typename Ops::V v[8], typename Ops::V bytes[4]) {
    const typename Ops::V centre = Ops::Set16(128);
    for (int r = 0; r < 4; ++r)
        bytes[r] = Ops::Packus16(Ops::AddSat16(v[2 * r], centre), Ops::AddSat16(v[2 * r + 1], centre));
}

// The 2-D transform of one block, or with AVX2 of two (one a half).
// Columns first: in[k] holds row k of the coefficients, one column a lane.
// wide: 16 output columns; tall: 16 output rows. store writes 8 bytes of
// each of 8 rows, packed two rows to a vector.
template <typename Ops, bool kWide, bool kTall, typename Store>
inline void IdctBlocks(typename Ops::V in[8], uint8_t* out, size_t stride, const Store& store,
                       typename Ops::V& outOfRange) {
    using V = typename Ops::V;
    constexpr int kRows = kTall ? 16 : 8;
    V work[16];
    Pass<Ops, kRows>(in, work, idct::kPass1Round, idct::kPass1Shift);
    for (int group = 0; group < kRows; group += 8) {
        V rows[16];
        for (int i = 0; i < 8; ++i) rows[i] = work[group + i];
        Transpose8<Ops>(rows);  // rows[k]: column k of these 8 rows
        V cols[16];
        Pass<Ops, kWide ? 16 : 8>(rows, cols, idct::kPass2Round, idct::kPass2Shift);
        for (int half = 0; half < (kWide ? 2 : 1); ++half) {
            V t[8];
            for (int i = 0; i < 8; ++i) t[i] = cols[8 * half + i];
            Transpose8<Ops>(t);  // t[r]: row r, 8 columns
            const V high = Ops::Set16(idct::kHighestSample), low = Ops::Set16(idct::kLowestSample);
            for (int i = 0; i < 8; ++i)
                outOfRange = Ops::Or(outOfRange, Ops::Or(Ops::CmpGt16(t[i], high), Ops::CmpGt16(low, t[i])));
            V bytes[4];
            LevelShiftRows<Ops>(t, bytes);
            store(bytes, out + static_cast<size_t>(group) * stride + 8 * half, stride);
        }
    }
}

// Y, Cb, Cr to R, G, B in 16-bit lanes, as the platform's decoder rounds:
// R = Y + round(1.402 Cr), B = Y + round(1.772 Cb), G = Y + the rounded
// sum of -0.344136286 Cb and -0.714136286 Cr, all in 16-bit fixed point
// (whose 22553 for the first is one less than what some decoders use).
template <typename Ops>
inline void YccToRgb16(typename Ops::V y, typename Ops::V cb, typename Ops::V cr,
                       typename Ops::V& r, typename Ops::V& g, typename Ops::V& b) {
    using V = typename Ops::V;
    const V centre = Ops::Set16(128), one = Ops::Set16(1);
    cb = Ops::Sub16(cb, centre);
    cr = Ops::Sub16(cr, centre);
    // (f * x + 32768) >> 16 as ((x * 2 * f') >> 16 + 1) >> 1 with f = 65536 k + f'.
    const V crPart = Ops::Srai16(Ops::Add16(Ops::MulHi16(Ops::Add16(cr, cr), Ops::Set16(26345)), one), 1);
    const V cbPart = Ops::Srai16(Ops::Add16(Ops::MulHi16(Ops::Add16(cb, cb), Ops::Set16(-14942)), one), 1);
    r = Ops::Add16(Ops::Add16(y, cr), crPart);
    b = Ops::Add16(Ops::Add16(y, Ops::Add16(cb, cb)), cbPart);
    const V factors = Ops::Set32(PairOf(-22553, 18734));
    const V half = Ops::Set32(32768);
    const V lo = Ops::Srai32(Ops::Add32(Ops::Madd(Ops::UnpackLo16(cb, cr), factors), half), 16);
    const V hi = Ops::Srai32(Ops::Add32(Ops::Madd(Ops::UnpackHi16(cb, cr), factors), half), 16);
    g = Ops::Add16(Ops::Sub16(y, cr), Ops::Packs32(lo, hi));
}

// One vector's width of Y, Cb and Cr bytes to B, G and R bytes, in order
// within each 128-bit half.
template <typename Ops>
inline void YccToBgrPlanes(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                           typename Ops::V planes[3]) {
    using V = typename Ops::V;
    const V zero = Ops::Zero();
    const V yv = Ops::Load(y), cbv = Ops::Load(cb), crv = Ops::Load(cr);
    V r[2], g[2], b[2];
    YccToRgb16<Ops>(Ops::UnpackLo8(yv, zero), Ops::UnpackLo8(cbv, zero), Ops::UnpackLo8(crv, zero),
                    r[0], g[0], b[0]);
    YccToRgb16<Ops>(Ops::UnpackHi8(yv, zero), Ops::UnpackHi8(cbv, zero), Ops::UnpackHi8(crv, zero),
                    r[1], g[1], b[1]);
    planes[0] = Ops::Packus16(b[0], b[1]);
    planes[1] = Ops::Packus16(g[0], g[1]);
    planes[2] = Ops::Packus16(r[0], r[1]);
}

}  // namespace
}  // namespace pixlode
