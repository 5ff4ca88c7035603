// Packs of double-precision lanes for the data-parallel forms of the colour arithmetic that fits
// run millions of times: two lanes in SSE2 (every x86-64 processor) and four in AVX2 (picked at
// run time, never required). Both offer the same operations and each is one IEEE operation per
// lane (no fused multiply-add), so code written once over a pack gives the same bits in either
// width. Masks are packs whose lanes are all ones (true) or all zeros.
//
// The AVX2 pack's functions carry the AVX2 target themselves; code that uses it must be compiled
// for that target too (LaneMath.inc is included once per width for that reason).
#pragma once

#include <immintrin.h>

#include <cstdint>

// Whether this processor runs the four-lane pack.
bool LanesAvx2Supported();
// The widest pack this processor runs (2 or 4), or the narrower asked for: 0 asks for the widest.
int LaneWidth(int wanted);

struct Sse2Lanes
{
    static constexpr int kWidth = 2;
    __m128d v;

    static Sse2Lanes all(double x) { return {_mm_set1_pd(x)}; }
    static Sse2Lanes load(const double* p) { return {_mm_loadu_pd(p)}; }
    void store(double* p) const { _mm_storeu_pd(p, v); }
    // Each lane rounded to single precision and back.
    Sse2Lanes toFloat() const { return {_mm_cvtps_pd(_mm_cvtpd_ps(v))}; }
    // Each lane to single precision, times the single-precision factor in single precision, back.
    Sse2Lanes floatTimes(float f) const { return {_mm_cvtps_pd(_mm_mul_ps(_mm_cvtpd_ps(v), _mm_set1_ps(f)))}; }
    // An estimate of the inverse cube root of every lane (within a few per cent for positive
    // normal floats): a third of the single-precision bits as a number, from a constant.
    Sse2Lanes inverseCubeRootEstimate() const
    {
        const __m128i bits = _mm_castps_si128(_mm_cvtpd_ps(v));
        const __m128 third = _mm_mul_ps(_mm_cvtepi32_ps(bits), _mm_set1_ps(1.0f / 3.0f));
        const __m128i root = _mm_sub_epi32(_mm_set1_epi32(0x54a21d2a), _mm_cvtps_epi32(third));
        return {_mm_cvtps_pd(_mm_castsi128_ps(root))};
    }
    // The binary exponent of positive normal lanes as a number, and the mantissa in [1, 2).
    Sse2Lanes exponent() const
    {
        const __m128i e = _mm_srli_epi64(_mm_castpd_si128(v), 52);
        const __m128d magic = _mm_set1_pd(4503599627370496.0);  // 2^52
        return {_mm_sub_pd(_mm_or_pd(_mm_castsi128_pd(e), magic), magic)};
    }
    Sse2Lanes mantissa() const
    {
        const __m128i m = _mm_and_si128(_mm_castpd_si128(v), _mm_set1_epi64x(0x000fffffffffffffll));
        return {_mm_castsi128_pd(_mm_or_si128(m, _mm_set1_epi64x(0x3ff0000000000000ll)))};
    }
    // 2^n of lanes that hold 1.5 * 2^52 + n, n in -1022 .. 1023.
    Sse2Lanes powerOfTwo() const
    {
        const __m128i n = _mm_add_epi64(_mm_castpd_si128(v), _mm_set1_epi64x(1023));
        return {_mm_castsi128_pd(_mm_slli_epi64(n, 52))};
    }
    int bits() const { return _mm_movemask_pd(v); }
    double lane(int i) const
    {
        alignas(16) double a[2];
        _mm_store_pd(a, v);
        return a[i];
    }
    void setLane(int i, double x)
    {
        alignas(16) double a[2];
        _mm_store_pd(a, v);
        a[i] = x;
        v = _mm_load_pd(a);
    }

    friend Sse2Lanes operator+(Sse2Lanes a, Sse2Lanes b) { return {_mm_add_pd(a.v, b.v)}; }
    friend Sse2Lanes operator-(Sse2Lanes a, Sse2Lanes b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend Sse2Lanes operator*(Sse2Lanes a, Sse2Lanes b) { return {_mm_mul_pd(a.v, b.v)}; }
    friend Sse2Lanes operator/(Sse2Lanes a, Sse2Lanes b) { return {_mm_div_pd(a.v, b.v)}; }
    friend Sse2Lanes operator<(Sse2Lanes a, Sse2Lanes b) { return {_mm_cmplt_pd(a.v, b.v)}; }
    friend Sse2Lanes operator>(Sse2Lanes a, Sse2Lanes b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
    friend Sse2Lanes operator<=(Sse2Lanes a, Sse2Lanes b) { return {_mm_cmple_pd(a.v, b.v)}; }
    friend Sse2Lanes operator!=(Sse2Lanes a, Sse2Lanes b) { return {_mm_cmpneq_pd(a.v, b.v)}; }
    friend Sse2Lanes operator&(Sse2Lanes a, Sse2Lanes b) { return {_mm_and_pd(a.v, b.v)}; }
    friend Sse2Lanes operator|(Sse2Lanes a, Sse2Lanes b) { return {_mm_or_pd(a.v, b.v)}; }
    // mask ? a : b
    friend Sse2Lanes select(Sse2Lanes mask, Sse2Lanes a, Sse2Lanes b)
    {
        return {_mm_or_pd(_mm_and_pd(mask.v, a.v), _mm_andnot_pd(mask.v, b.v))};
    }
    // a < b ? a : b and a > b ? a : b (the second when either is NaN).
    friend Sse2Lanes lanesMin(Sse2Lanes a, Sse2Lanes b) { return {_mm_min_pd(a.v, b.v)}; }
    friend Sse2Lanes lanesMax(Sse2Lanes a, Sse2Lanes b) { return {_mm_max_pd(a.v, b.v)}; }
    friend Sse2Lanes lanesSqrt(Sse2Lanes a) { return {_mm_sqrt_pd(a.v)}; }
    friend Sse2Lanes lanesAbs(Sse2Lanes a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)}; }
    friend Sse2Lanes lanesNot(Sse2Lanes a) { return {_mm_xor_pd(a.v, _mm_castsi128_pd(_mm_set1_epi32(-1)))}; }
};

// Every function of the packs and of the code over them is inlined: GCC (12) clears the upper half
// of a four-lane value returned from a function of the AVX2 target when the pack type was declared
// outside that target, so no pack may cross a call.
#define VX_LANES_INLINE inline __attribute__((always_inline))
#define VX_AVX2 __attribute__((target("avx2"), always_inline))

struct Avx2Lanes
{
    static constexpr int kWidth = 4;
    __m256d v;

    VX_AVX2 static Avx2Lanes all(double x) { return {_mm256_set1_pd(x)}; }
    VX_AVX2 static Avx2Lanes load(const double* p) { return {_mm256_loadu_pd(p)}; }
    VX_AVX2 void store(double* p) const { _mm256_storeu_pd(p, v); }
    VX_AVX2 Avx2Lanes toFloat() const { return {_mm256_cvtps_pd(_mm256_cvtpd_ps(v))}; }
    VX_AVX2 Avx2Lanes floatTimes(float f) const
    {
        return {_mm256_cvtps_pd(_mm_mul_ps(_mm256_cvtpd_ps(v), _mm_set1_ps(f)))};
    }
    VX_AVX2 Avx2Lanes inverseCubeRootEstimate() const
    {
        const __m128i bits = _mm_castps_si128(_mm256_cvtpd_ps(v));
        const __m128 third = _mm_mul_ps(_mm_cvtepi32_ps(bits), _mm_set1_ps(1.0f / 3.0f));
        const __m128i root = _mm_sub_epi32(_mm_set1_epi32(0x54a21d2a), _mm_cvtps_epi32(third));
        return {_mm256_cvtps_pd(_mm_castsi128_ps(root))};
    }
    VX_AVX2 Avx2Lanes exponent() const
    {
        const __m256i e = _mm256_srli_epi64(_mm256_castpd_si256(v), 52);
        const __m256d magic = _mm256_set1_pd(4503599627370496.0);
        return {_mm256_sub_pd(_mm256_or_pd(_mm256_castsi256_pd(e), magic), magic)};
    }
    VX_AVX2 Avx2Lanes mantissa() const
    {
        const __m256i m = _mm256_and_si256(_mm256_castpd_si256(v), _mm256_set1_epi64x(0x000fffffffffffffll));
        return {_mm256_castsi256_pd(_mm256_or_si256(m, _mm256_set1_epi64x(0x3ff0000000000000ll)))};
    }
    VX_AVX2 Avx2Lanes powerOfTwo() const
    {
        const __m256i n = _mm256_add_epi64(_mm256_castpd_si256(v), _mm256_set1_epi64x(1023));
        return {_mm256_castsi256_pd(_mm256_slli_epi64(n, 52))};
    }
    VX_AVX2 int bits() const { return _mm256_movemask_pd(v); }
    VX_AVX2 double lane(int i) const
    {
        alignas(32) double a[4];
        _mm256_store_pd(a, v);
        return a[i];
    }
    VX_AVX2 void setLane(int i, double x)
    {
        const __m256i lane = _mm256_cmpeq_epi64(_mm256_set_epi64x(3, 2, 1, 0), _mm256_set1_epi64x(i));
        v = _mm256_blendv_pd(v, _mm256_set1_pd(x), _mm256_castsi256_pd(lane));
    }

    VX_AVX2 friend Avx2Lanes operator+(Avx2Lanes a, Avx2Lanes b) { return {_mm256_add_pd(a.v, b.v)}; }
    VX_AVX2 friend Avx2Lanes operator-(Avx2Lanes a, Avx2Lanes b) { return {_mm256_sub_pd(a.v, b.v)}; }
    VX_AVX2 friend Avx2Lanes operator*(Avx2Lanes a, Avx2Lanes b) { return {_mm256_mul_pd(a.v, b.v)}; }
    VX_AVX2 friend Avx2Lanes operator/(Avx2Lanes a, Avx2Lanes b) { return {_mm256_div_pd(a.v, b.v)}; }
    VX_AVX2 friend Avx2Lanes operator<(Avx2Lanes a, Avx2Lanes b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
    VX_AVX2 friend Avx2Lanes operator>(Avx2Lanes a, Avx2Lanes b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ)}; }
    VX_AVX2 friend Avx2Lanes operator<=(Avx2Lanes a, Avx2Lanes b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
    VX_AVX2 friend Avx2Lanes operator!=(Avx2Lanes a, Avx2Lanes b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ)}; }
    VX_AVX2 friend Avx2Lanes operator&(Avx2Lanes a, Avx2Lanes b) { return {_mm256_and_pd(a.v, b.v)}; }
    VX_AVX2 friend Avx2Lanes operator|(Avx2Lanes a, Avx2Lanes b) { return {_mm256_or_pd(a.v, b.v)}; }
    VX_AVX2 friend Avx2Lanes select(Avx2Lanes mask, Avx2Lanes a, Avx2Lanes b)
    {
        return {_mm256_blendv_pd(b.v, a.v, mask.v)};
    }
    VX_AVX2 friend Avx2Lanes lanesMin(Avx2Lanes a, Avx2Lanes b) { return {_mm256_min_pd(a.v, b.v)}; }
    VX_AVX2 friend Avx2Lanes lanesMax(Avx2Lanes a, Avx2Lanes b) { return {_mm256_max_pd(a.v, b.v)}; }
    VX_AVX2 friend Avx2Lanes lanesSqrt(Avx2Lanes a) { return {_mm256_sqrt_pd(a.v)}; }
    VX_AVX2 friend Avx2Lanes lanesAbs(Avx2Lanes a) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)}; }
    VX_AVX2 friend Avx2Lanes lanesNot(Avx2Lanes a)
    {
        return {_mm256_xor_pd(a.v, _mm256_castsi256_pd(_mm256_set1_epi32(-1)))};
    }
};
