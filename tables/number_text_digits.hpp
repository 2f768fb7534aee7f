#pragma once

// Decimal digits as text, sixteen at a time: the digit emitter under the number text. The
// digits are assembled in registers and stored whole, never a byte or two at a time and read
// back as wider words, which would wait on every store.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define MELTREDOX_NUMBER_TEXT_SSE2 1
#endif

namespace meltredox::tables::detail {

static_assert(std::endian::native == std::endian::little,
              "the digits are assembled in words in memory order");

// The two digits of each number below 100, as the 16-bit word that holds them in memory order.
inline constexpr std::array<std::uint16_t, 100> digit_pairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  }
  return pairs;
}();

// The eight digits of n < 10^8 as the word that holds them in memory order, two at a time from
// the table.
inline std::uint64_t eight_digits(std::uint32_t n) {
  const std::uint32_t high = n / 10000;
  const std::uint32_t low = n % 10000;
  return std::uint64_t{digit_pairs[high / 100]} | std::uint64_t{digit_pairs[high % 100]} << 16 |
         std::uint64_t{digit_pairs[low / 100]} << 32 | std::uint64_t{digit_pairs[low % 100]} << 48;
}

#if MELTREDOX_NUMBER_TEXT_SSE2
// The sixteen digits of high and low (each below 10^8), high's first, in one SSE2 register:
// both numbers split into four groups of four digits, and each group's digits in four 16-bit
// lanes at once, as g / 1000, g / 100, g / 10 and g by exact reciprocal multiplications less ten
// times the lane before. Half the instructions of the table, and a shorter chain of them, which
// matters as a number's digits wait on Dragonbox's.
inline __m128i sixteen_digits_sse2(std::uint32_t high, std::uint32_t low) {
  const __m128i numbers = _mm_set_epi64x(low, high);
  // ceil(2^45 / 10^4): n / 10^4 exactly for n < 10^8.
  const __m128i upper =
      _mm_srli_epi64(_mm_mul_epu32(numbers, _mm_set1_epi32(static_cast<int>(0xd1b71759))), 45);
  const __m128i lower = _mm_sub_epi32(numbers, _mm_mul_epu32(upper, _mm_set1_epi32(10000)));
  // 32-bit lanes: high / 10^4, high % 10^4, low / 10^4, low % 10^4; then each group four
  // times over in 16-bit lanes, times 4 (below 2^16) for the reciprocals' precision.
  const __m128i groups = _mm_or_si128(upper, _mm_slli_epi64(lower, 32));
  const __m128i packed = _mm_slli_epi16(_mm_packs_epi32(groups, groups), 2);
  const __m128i pairs = _mm_unpacklo_epi16(packed, packed);
  const __m128i high_groups = _mm_unpacklo_epi32(pairs, pairs);
  const __m128i low_groups = _mm_unpackhi_epi32(pairs, pairs);
  // 4g × 8389 / 2^16 × 2^7 / 2^16 = g / 1000 (likewise 5243, 13108, 32768 with 2^11, 2^13,
  // 2^15 for 100, 10, 1), each floor exact for g < 10^4.
  const __m128i reciprocals = _mm_set_epi16(-32768, 13108, 5243, 8389, -32768, 13108, 5243, 8389);
  const __m128i shifts =
      _mm_set_epi16(-32768, 1 << 13, 1 << 11, 1 << 7, -32768, 1 << 13, 1 << 11, 1 << 7);
  const __m128i ten = _mm_set1_epi16(10);
  const auto digits = [&](__m128i group) {
    const __m128i quotients = _mm_mulhi_epu16(_mm_mulhi_epu16(group, reciprocals), shifts);
    return _mm_sub_epi16(quotients, _mm_slli_epi64(_mm_mullo_epi16(quotients, ten), 16));
  };
  return _mm_or_si128(_mm_packus_epi16(digits(high_groups), digits(low_groups)),
                      _mm_set1_epi8('0'));
}
#endif

// The sixteen digits of two numbers below 10^8, the first's first, ready to be stored whole or
// taken as the two words that hold them in memory order.
class SixteenDigits {
 public:
#if MELTREDOX_NUMBER_TEXT_SSE2
  SixteenDigits(std::uint32_t high, std::uint32_t low) : text_(sixteen_digits_sse2(high, low)) {}
  void store(char* p) const {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), text_);
  }
  std::uint64_t first8() const {
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(text_));
  }
  std::uint64_t last8() const {
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(text_, text_)));
  }

 private:
  __m128i text_;
#else
  SixteenDigits(std::uint32_t high, std::uint32_t low)
      : first8_(eight_digits(high)), last8_(eight_digits(low)) {}
  void store(char* p) const {
    std::memcpy(p, &first8_, 8);
    std::memcpy(p + 8, &last8_, 8);
  }
  std::uint64_t first8() const {
    return first8_;
  }
  std::uint64_t last8() const {
    return last8_;
  }

 private:
  std::uint64_t first8_;
  std::uint64_t last8_;
#endif
};

}  // namespace meltredox::tables::detail
