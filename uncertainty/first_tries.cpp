#include "uncertainty/first_tries.hpp"

#include <cmath>
#include <limits>

#include "uncertainty/splitmix64.hpp"
#include "uncertainty/ziggurat_tables.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MELTREDOX_FIRST_TRIES_AVX2 1
#endif

namespace meltredox::uncertainty {

namespace {

constexpr double retry = std::numeric_limits<double>::quiet_NaN();

double first_try(const FirstTryInput& in, std::uint64_t bits) {
  const auto layer = static_cast<unsigned>(bits & 0xff);
  const double deviate = open_symmetric_interval(bits) * ziggurat::x[layer];
  const double value = in.mean + in.sd * deviate;
  const bool accepted = std::abs(deviate) < ziggurat::x[layer + 1] && value >= in.lowest &&
                        value > in.above && value < in.below;
  return accepted ? value : retry;
}

#ifdef MELTREDOX_FIRST_TRIES_AVX2

// The low 64 bits of a * b in each lane (AVX2 has no 64-bit multiplication).
__attribute__((target("avx2"))) __m256i multiply(__m256i a, std::uint64_t b) {
  const __m256i b_low = _mm256_set1_epi64x(static_cast<std::int64_t>(b & 0xffffffff));
  const __m256i b_high = _mm256_set1_epi64x(static_cast<std::int64_t>(b >> 32));
  const __m256i low = _mm256_mul_epu32(a, b_low);
  const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), b_low),
                                         _mm256_mul_epu32(a, b_high));
  return _mm256_add_epi64(low, _mm256_slli_epi64(cross, 32));
}

__attribute__((target("avx2"))) __m256i xor_shift(__m256i z, int shift) {
  return _mm256_xor_si256(z, _mm256_srli_epi64(z, shift));
}

__attribute__((target("avx2"))) void first_tries_avx2(const FirstTryInput& in, std::size_t count,
                                                      double* out) {
  constexpr std::uint64_t increment = 0x9e3779b97f4a7c15;
  // The states seed + (start + j + 1) increment of four successive draws, advanced by 4 steps.
  const std::uint64_t first = in.seed + (in.start + 1) * increment;
  __m256i state = _mm256_set_epi64x(static_cast<std::int64_t>(first + 3 * increment),
                                    static_cast<std::int64_t>(first + 2 * increment),
                                    static_cast<std::int64_t>(first + increment),
                                    static_cast<std::int64_t>(first));
  const __m256i step = _mm256_set1_epi64x(static_cast<std::int64_t>(4 * increment));
  const __m256i layer_mask = _mm256_set1_epi64x(0xff);
  const __m256i one = _mm256_set1_epi64x(1);
  // k + 2^52 as a double has k in its significand: an exact conversion of k < 2^52.
  const __m256i two_52_bits = _mm256_set1_epi64x(0x4330000000000000);
  const __m256d two_52 = _mm256_set1_pd(0x1p52);
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d scale = _mm256_set1_pd(0x1p-51);
  const __m256d unit = _mm256_set1_pd(1.0);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  const __m256d mean = _mm256_set1_pd(in.mean);
  const __m256d sd = _mm256_set1_pd(in.sd);
  const __m256d lowest = _mm256_set1_pd(in.lowest);
  const __m256d above = _mm256_set1_pd(in.above);
  const __m256d below = _mm256_set1_pd(in.below);
  const __m256d nan = _mm256_set1_pd(retry);
  std::size_t j = 0;
  for (; j + 4 <= count; j += 4) {
    __m256i z = state;
    state = _mm256_add_epi64(state, step);
    z = multiply(xor_shift(z, 30), 0xbf58476d1ce4e5b9);
    z = multiply(xor_shift(z, 27), 0x94d049bb133111eb);
    z = xor_shift(z, 31);
    const __m256i layer = _mm256_and_si256(z, layer_mask);
    const __m256d width = _mm256_i64gather_pd(ziggurat::x.data(), layer, 8);
    const __m256d next = _mm256_i64gather_pd(ziggurat::x.data(), _mm256_add_epi64(layer, one), 8);
    const __m256d k = _mm256_sub_pd(
        _mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(z, 12), two_52_bits)), two_52);
    const __m256d u = _mm256_sub_pd(_mm256_mul_pd(_mm256_add_pd(k, half), scale), unit);
    const __m256d deviate = _mm256_mul_pd(u, width);
    const __m256d value = _mm256_add_pd(mean, _mm256_mul_pd(sd, deviate));
    __m256d accepted = _mm256_cmp_pd(_mm256_and_pd(deviate, magnitude), next, _CMP_LT_OQ);
    accepted = _mm256_and_pd(accepted, _mm256_cmp_pd(value, lowest, _CMP_GE_OQ));
    accepted = _mm256_and_pd(accepted, _mm256_cmp_pd(value, above, _CMP_GT_OQ));
    accepted = _mm256_and_pd(accepted, _mm256_cmp_pd(value, below, _CMP_LT_OQ));
    _mm256_storeu_pd(out + j, _mm256_blendv_pd(nan, value, accepted));
  }
  for (; j < count; ++j) {
    out[j] = first_try(in, splitmix64(in.seed, in.start + j));
  }
}

bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

#endif

}  // namespace

void first_tries_scalar(const FirstTryInput& in, std::size_t count, double* out) {
  for (std::size_t j = 0; j < count; ++j) {
    out[j] = first_try(in, splitmix64(in.seed, in.start + j));
  }
}

void first_tries(const FirstTryInput& in, std::size_t count, double* out) {
#ifdef MELTREDOX_FIRST_TRIES_AVX2
  if (has_avx2()) {
    first_tries_avx2(in, count, out);
    return;
  }
#endif
  first_tries_scalar(in, count, out);
}

}  // namespace meltredox::uncertainty
