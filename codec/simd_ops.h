// The vector operations the codec's kernels are written in, for each SIMD
// level: Sse2 (__m128i) always, Avx2 (__m256i) in files compiled for it.
// Avx2's operations work within each 128-bit half as Sse2's do on the
// whole, so that one kernel written over Ops does one job with Sse2 and two
// side by side with Avx2. Everything has internal linkage: no function
// compiled for AVX2 can stand in for its SSE2 twin.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace pixlode {
namespace {

// Two 16-bit factors for a multiply-add on interleaved pairs (a, b).
inline constexpr int32_t PairOf(int16_t first, int16_t second) {
    // The cast to uint16_t keeps a negative first from spreading its sign over second: PairOf(-1,
    // 2) is 0x0002FFFF. Set32 of this, given to Madd with UnpackLo16(a, b), makes a * first + b *
    // second in each 32-bit lane.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16) |
                                static_cast<uint16_t>(first));
}

struct Sse2 {
    using V = __m128i;
    using F = __m128;
    // Load and Store take any address; LoadHalfFloats below needs p aligned to 16 bytes.
    static V Load(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }
    static void Store(void* p, V v) { _mm_storeu_si128(static_cast<V*>(p), v); }
    // Four floats, the same in each half.
    static F LoadHalfFloats(const float* p) { return _mm_load_ps(p); }
    static V Set16(int16_t v) { return _mm_set1_epi16(v); }
    static V Set32(int32_t v) { return _mm_set1_epi32(v); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    // Stops at the 16-bit limits where Add16 wraps: 32000 + 1000 gives 32767 here, -32536 there.
    static V AddSat16(V a, V b) { return _mm_adds_epi16(a, b); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    static V Slli16(V a, int n) { return _mm_slli_epi16(a, n); }
    // Copies the sign bit in, so it rounds towards minus infinity: -5 shifted by 1 is -3, not -2.
    static V Srai16(V a, int n) { return _mm_srai_epi16(a, n); }
    static V Srai32(V a, int n) { return _mm_srai_epi32(a, n); }
    // The upper 16 bits of the signed 32-bit product, that is a * b / 65536 rounded down: 16384 *
    // 8 gives 2.
    static V MulHi16(V a, V b) { return _mm_mulhi_epi16(a, b); }
    // Multiplies signed 16-bit lanes and adds neighbouring products into 32-bit lanes. The sum
    // overflows only when all four factors are -32768.
    static V Madd(V a, V b) { return _mm_madd_epi16(a, b); }
    static V Min16(V a, V b) { return _mm_min_epi16(a, b); }
    static V Max16(V a, V b) { return _mm_max_epi16(a, b); }
    // Narrows with signed saturation, 70000 becoming 32767; the lanes of a come first, then those
    // of b.
    static V Packs32(V a, V b) { return _mm_packs_epi32(a, b); }
    // Reads its input as signed and clamps it to 0..255: -5 becomes 0 and 300 becomes 255.
    static V Packus16(V a, V b) { return _mm_packus_epi16(a, b); }
    static V Zero() { return _mm_setzero_si128(); }
    // The byte of a lands below that of b, so with Zero() as b this widens unsigned bytes to 16
    // bits.
    static V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V UnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
    static V UnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
    static V UnpackLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    static V UnpackHi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    // Shifts zeros in, unlike Srai32: -1 shifted by 24 gives 255 here and stays -1 there.
    static V Srli32(V a, int n) { return _mm_srli_epi32(a, n); }
    static V Slli32(V a, int n) { return _mm_slli_epi32(a, n); }
    // A signed comparison that leaves all ones or all zeros in each lane, a mask ready for And.
    static V CmpGt16(V a, V b) { return _mm_cmpgt_epi16(a, b); }
    static F ToFloat(V a) { return _mm_cvtepi32_ps(a); }
    static F MulF(F a, F b) { return _mm_mul_ps(a, b); }
    // Rounds by the processor's current mode, by default to nearest with ties to even: 2.5 gives
    // 2, 3.5 gives 4.
    static V RoundToInt(F a) { return _mm_cvtps_epi32(a); }
};

#ifdef __AVX2__
struct Avx2 {
    using V = __m256i;
    using F = __m256;
    // Reads 32 bytes: the first job's 16 go to the low half, the second job's to the high half.
    static V Load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
    static void Store(void* p, V v) { _mm256_storeu_si256(static_cast<V*>(p), v); }
    // The broadcast itself takes any address, but a table shared with Sse2 kernels still needs the
    // 16-byte alignment.
    static F LoadHalfFloats(const float* p) { return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p)); }
    static V Set16(int16_t v) { return _mm256_set1_epi16(v); }
    static V Set32(int32_t v) { return _mm256_set1_epi32(v); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V AddSat16(V a, V b) { return _mm256_adds_epi16(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V Slli16(V a, int n) { return _mm256_slli_epi16(a, n); }
    static V Srai16(V a, int n) { return _mm256_srai_epi16(a, n); }
    static V Srai32(V a, int n) { return _mm256_srai_epi32(a, n); }
    static V MulHi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
    static V Madd(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V Min16(V a, V b) { return _mm256_min_epi16(a, b); }
    static V Max16(V a, V b) { return _mm256_max_epi16(a, b); }
    // Packs per half: the result holds a's low half, b's low half, a's high half, b's high half.
    // Each job's lanes thus stay in its own half, but the whole register is not a followed by b.
    static V Packs32(V a, V b) { return _mm256_packs_epi32(a, b); }
    static V Packus16(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V Zero() { return _mm256_setzero_si256(); }
    // Takes bytes 0..7 and 16..23 of each operand, not the lower 16 in a row.
    static V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
    static V UnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
    static V UnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    static V UnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Srli32(V a, int n) { return _mm256_srli_epi32(a, n); }
    static V Slli32(V a, int n) { return _mm256_slli_epi32(a, n); }
    static V CmpGt16(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
    static F ToFloat(V a) { return _mm256_cvtepi32_ps(a); }
    static F MulF(F a, F b) { return _mm256_mul_ps(a, b); }
    static V RoundToInt(F a) { return _mm256_cvtps_epi32(a); }
};
#endif

// An 8x8 transpose of 16-bit lanes, in each 128-bit half.
template <typename Ops>
inline void Transpose8(typename Ops::V v[8]) {
    using V = typename Ops::V;
    // Pairs up neighbouring rows: with rc for row r, column c, a0 holds 00 10 01 11 02 12 03 13,
    // and a1 the same for columns 4 to 7.
    const V a0 = Ops::UnpackLo16(v[0], v[1]), a1 = Ops::UnpackHi16(v[0], v[1]);
    const V a2 = Ops::UnpackLo16(v[2], v[3]), a3 = Ops::UnpackHi16(v[2], v[3]);
    const V a4 = Ops::UnpackLo16(v[4], v[5]), a5 = Ops::UnpackHi16(v[4], v[5]);
    const V a6 = Ops::UnpackLo16(v[6], v[7]), a7 = Ops::UnpackHi16(v[6], v[7]);
    // Joins pairs into fours: b0 holds columns 0 and 1 of rows 0 to 3 (00 10 20 30 01 11 21 31),
    // and b4 the same columns of rows 4 to 7.
    const V b0 = Ops::UnpackLo32(a0, a2), b1 = Ops::UnpackHi32(a0, a2);
    const V b2 = Ops::UnpackLo32(a1, a3), b3 = Ops::UnpackHi32(a1, a3);
    const V b4 = Ops::UnpackLo32(a4, a6), b5 = Ops::UnpackHi32(a4, a6);
    const V b6 = Ops::UnpackLo32(a5, a7), b7 = Ops::UnpackHi32(a5, a7);
    // Each output joins a column's upper four rows with its lower four, so lane 5 of v[2] ends up
    // as lane 2 of v[5]. Writing over v is fine by now, since all its values are held in b0 to b7.
    v[0] = Ops::UnpackLo64(b0, b4);
    v[1] = Ops::UnpackHi64(b0, b4);
    v[2] = Ops::UnpackLo64(b1, b5);
    v[3] = Ops::UnpackHi64(b1, b5);
    v[4] = Ops::UnpackLo64(b2, b6);
    v[5] = Ops::UnpackHi64(b2, b6);
    v[6] = Ops::UnpackLo64(b3, b7);
    v[7] = Ops::UnpackHi64(b3, b7);
}

}  // namespace
}  // namespace pixlode
