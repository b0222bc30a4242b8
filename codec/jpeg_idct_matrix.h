// The inverse DCT of the platform's JPEG decoder (the IJG library's
// accurate integer method, with its 16-point kernel for chroma that is
// enlarged in the transform), as exact integer matrices: every output of a
// 1-D pass is a sum of the eight inputs times integer factors, rounded and
// shifted once at the end. The factors are found here by following the
// library's own sequence of sums and products on linear combinations of
// the inputs, so that a vector implementation of any shape computes the
// very same integers.
#pragma once

#include <cstdint>

namespace pixlode::idct {

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;

// A linear combination of the eight inputs of a 1-D pass.
struct Lin {
    int32_t c[8] = {};
};

constexpr Lin Input(int k) {
    Lin l;
    l.c[k] = 1;
    return l;
}
constexpr Lin operator+(Lin a, Lin b) {
    for (int i = 0; i < 8; ++i) a.c[i] += b.c[i];
    return a;
}
constexpr Lin operator-(Lin a, Lin b) {
    for (int i = 0; i < 8; ++i) a.c[i] -= b.c[i];
    return a;
}
constexpr Lin operator*(Lin a, int32_t f) {
    for (int i = 0; i < 8; ++i) a.c[i] *= f;
    return a;
}

constexpr int32_t Fix(double x) { return static_cast<int32_t>(x * (1 << kConstBits) + 0.5); }

// The N outputs of an N-point pass (N = 8 or 16) as combinations of the
// inputs, before rounding and shifting.
struct Kernel {
    Lin out[16];
};

constexpr Kernel Kernel8() {
    Kernel k;
    Lin z2 = Input(2), z3 = Input(6);
    Lin z1 = (z2 + z3) * 4433;
    Lin tmp2 = z1 + z2 * 6270;
    Lin tmp3 = z1 - z3 * 15137;
    z2 = Input(0) * (1 << kConstBits);
    z3 = Input(4) * (1 << kConstBits);
    Lin tmp0 = z2 + z3, tmp1 = z2 - z3;
    const Lin tmp10 = tmp0 + tmp2, tmp13 = tmp0 - tmp2;
    const Lin tmp11 = tmp1 + tmp3, tmp12 = tmp1 - tmp3;
    tmp0 = Input(7), tmp1 = Input(5), tmp2 = Input(3), tmp3 = Input(1);
    z2 = tmp0 + tmp2;
    z3 = tmp1 + tmp3;
    z1 = (z2 + z3) * 9633;
    z2 = z2 * -16069 + z1;
    z3 = z3 * -3196 + z1;
    z1 = (tmp0 + tmp3) * -7373;
    tmp0 = tmp0 * 2446 + z1 + z2;
    tmp3 = tmp3 * 12299 + z1 + z3;
    z1 = (tmp1 + tmp2) * -20995;
    tmp1 = tmp1 * 16819 + z1 + z3;
    tmp2 = tmp2 * 25172 + z1 + z2;
    k.out[0] = tmp10 + tmp3, k.out[7] = tmp10 - tmp3;
    k.out[1] = tmp11 + tmp2, k.out[6] = tmp11 - tmp2;
    k.out[2] = tmp12 + tmp1, k.out[5] = tmp12 - tmp1;
    k.out[3] = tmp13 + tmp0, k.out[4] = tmp13 - tmp0;
    return k;
}

constexpr Kernel Kernel16() {
    Kernel k;
    Lin tmp0 = Input(0) * (1 << kConstBits);
    Lin z1 = Input(4);
    Lin tmp1 = z1 * Fix(1.306562965), tmp2 = z1 * 4433;
    Lin tmp10 = tmp0 + tmp1, tmp11 = tmp0 - tmp1, tmp12 = tmp0 + tmp2, tmp13 = tmp0 - tmp2;
    z1 = Input(2);
    Lin z2 = Input(6);
    Lin z3 = z1 - z2;
    Lin z4 = z3 * Fix(0.275899379);
    z3 = z3 * Fix(1.387039845);
    tmp0 = z3 + z2 * 20995;
    tmp1 = z4 + z1 * 7373;
    tmp2 = z3 - z1 * Fix(0.601344887);
    Lin tmp3 = z4 - z2 * Fix(0.509795579);
    const Lin tmp20 = tmp10 + tmp0, tmp27 = tmp10 - tmp0, tmp21 = tmp12 + tmp1,
              tmp26 = tmp12 - tmp1, tmp22 = tmp13 + tmp2, tmp25 = tmp13 - tmp2,
              tmp23 = tmp11 + tmp3, tmp24 = tmp11 - tmp3;

    z1 = Input(1), z2 = Input(3), z3 = Input(5), z4 = Input(7);
    tmp11 = z1 + z3;
    tmp1 = (z1 + z2) * Fix(1.353318001);
    tmp2 = tmp11 * Fix(1.247225013);
    tmp3 = (z1 + z4) * Fix(1.093201867);
    tmp10 = (z1 - z4) * Fix(0.897167586);
    tmp11 = tmp11 * Fix(0.666655658);
    tmp12 = (z1 - z2) * Fix(0.410524528);
    tmp0 = tmp1 + tmp2 + tmp3 - z1 * Fix(2.286341144);
    tmp13 = tmp10 + tmp11 + tmp12 - z1 * Fix(1.835730603);
    z1 = (z2 + z3) * Fix(0.138617169);
    tmp1 = tmp1 + z1 + z2 * Fix(0.071888074);
    tmp2 = tmp2 + z1 - z3 * Fix(1.125726048);
    z1 = (z3 - z2) * Fix(1.407403738);
    tmp11 = tmp11 + z1 - z3 * Fix(0.766367282);
    tmp12 = tmp12 + z1 + z2 * Fix(1.971951411);
    z2 = z2 + z4;
    z1 = z2 * -Fix(0.666655658);
    tmp1 = tmp1 + z1;
    tmp3 = tmp3 + z1 + z4 * Fix(1.065388962);
    z2 = z2 * -Fix(1.247225013);
    tmp10 = tmp10 + z2 + z4 * Fix(3.141271809);
    tmp12 = tmp12 + z2;
    z2 = (z3 + z4) * -Fix(1.353318001);
    tmp2 = tmp2 + z2;
    tmp3 = tmp3 + z2;
    z2 = (z4 - z3) * Fix(0.410524528);
    tmp10 = tmp10 + z2;
    tmp11 = tmp11 + z2;

    k.out[0] = tmp20 + tmp0, k.out[15] = tmp20 - tmp0;
    k.out[1] = tmp21 + tmp1, k.out[14] = tmp21 - tmp1;
    k.out[2] = tmp22 + tmp2, k.out[13] = tmp22 - tmp2;
    k.out[3] = tmp23 + tmp3, k.out[12] = tmp23 - tmp3;
    k.out[4] = tmp24 + tmp10, k.out[11] = tmp24 - tmp10;
    k.out[5] = tmp25 + tmp11, k.out[10] = tmp25 - tmp11;
    k.out[6] = tmp26 + tmp12, k.out[9] = tmp26 - tmp12;
    k.out[7] = tmp27 + tmp13, k.out[8] = tmp27 - tmp13;
    return k;
}

// Output j of an N-point pass is even[j] + odd[j], output N-1-j is
// even[j] - odd[j]: even[j] takes only inputs 0, 2, 4, 6 and odd[j] only
// 1, 3, 5, 7. Each pair of factors suits one 16-bit multiply-add.
struct Factors {
    int16_t even[8][4];  // [j][pair]: (in0, in4) then (in2, in6), factors interleaved
    int16_t odd[8][4];   // (in1, in3) then (in5, in7)
};

constexpr bool Fits16(int32_t v) { return v >= -32768 && v <= 32767; }

constexpr Factors SplitKernel(const Kernel& k, int n) {
    Factors f{};
    for (int j = 0; j < n / 2; ++j) {
        const Lin& a = k.out[j];
        const Lin& b = k.out[n - 1 - j];
        const int even[4] = {0, 4, 2, 6}, odd[4] = {1, 3, 5, 7};
        for (int i = 0; i < 4; ++i) {
            // The butterfly the split relies on.
            if (a.c[even[i]] != b.c[even[i]] || a.c[odd[i]] != -b.c[odd[i]]) throw "not a butterfly";
            if (!Fits16(a.c[even[i]]) || !Fits16(a.c[odd[i]])) throw "factor too wide";
            f.even[j][i] = static_cast<int16_t>(a.c[even[i]]);
            f.odd[j][i] = static_cast<int16_t>(a.c[odd[i]]);
        }
    }
    return f;
}

inline constexpr Factors kFactors8 = SplitKernel(Kernel8(), 8);
inline constexpr Factors kFactors16 = SplitKernel(Kernel16(), 16);

// Rounding and shifts: pass 1 keeps kPass1Bits more than the samples; the
// rounding of pass 2 includes the library's half for its final descale.
constexpr int kPass1Shift = kConstBits - kPass1Bits;
constexpr int32_t kPass1Round = 1 << (kPass1Shift - 1);
constexpr int kPass2Shift = kConstBits + kPass1Bits + 3;
constexpr int32_t kPass2Round = (1 << (kPass1Bits + 2)) << kConstBits;

// The widest factor of either kernel: with the eight inputs of a column
// summing (in magnitude) to at most kMaxColumnSum, no output of pass 1
// leaves 16 bits.
constexpr int32_t WidestFactor() {
    int32_t widest = 0;
    const Kernel kernels[2] = {Kernel8(), Kernel16()};
    for (const Kernel& k : kernels)
        for (const Lin& l : k.out)
            for (int32_t c : l.c) widest = c > widest ? c : -c > widest ? -c : widest;
    return widest;
}
constexpr int32_t kMaxColumnSum = (32767 * (1 << kPass1Shift) - kPass1Round) / WidestFactor();

// Samples (before the level shift) within which the platform's decoder
// clamps; beyond, its range table wraps around, which only broken data
// reaches.
constexpr int kLowestSample = -512, kHighestSample = 511;

// A block whose only non-zero coefficient is the DC (dequantised) gives
// this sample everywhere, before the level shift and clamping.
constexpr int DcOnlySample(int dequantisedDc) {
    return (dequantisedDc * (1 << kPass1Bits) + (1 << (kPass1Bits + 2))) >> (kPass1Bits + 3);
}

}  // namespace pixlode::idct
