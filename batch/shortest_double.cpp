#include "batch/shortest_double.hpp"

// The shortest digits come from fmt's Dragonbox (with its full table of powers of ten, the
// fastest variant), and the layout below reproduces std::to_chars around them. Formatting is
// the largest cost per row of the batch program, and libstdc++'s to_chars takes about half as
// long again for the same text. A test holds the two equal over millions of doubles. Built
// without fmt, the writer is std::to_chars itself.
#ifdef MELTREDOX_DRAGONBOX
#define FMT_USE_FULL_CACHE_DRAGONBOX 1
#include <fmt/format.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#else
#include <charconv>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace meltredox::batch {

#ifdef MELTREDOX_DRAGONBOX

namespace {

// Digits are assembled in registers, character i in byte i, and stored whole.
static_assert(std::endian::native == std::endian::little);

constexpr auto powers_of_ten = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) {
    powers[i] = powers[i - 1] * 10;
  }
  return powers;
}();

// By bit length: the number of digits, or one more when the value is at least `threshold`
// (1233 / 4096 is just above log10(2), so the guess from the bit length is at most one short),
// and the powers of ten that scale either to 17 digits. Both products are made and one is
// chosen, so that the count is off the chain of steps that leads to the digits.
struct DigitsByBitWidth {
  std::uint64_t threshold;
  std::uint64_t scale_fewer;
  std::uint64_t scale_more;
  int fewer;
};

constexpr auto digits_by_bit_width = [] {
  std::array<DigitsByBitWidth, 58> table{};  // significands are below 10^17 < 2^57
  for (std::size_t width = 1; width < table.size(); ++width) {
    const auto fewer = static_cast<int>((width * 1233) >> 12);
    table[width] = {powers_of_ten[static_cast<std::size_t>(fewer)],
                    powers_of_ten[static_cast<std::size_t>(17 - fewer)],
                    fewer < 17 ? powers_of_ten[static_cast<std::size_t>(16 - fewer)] : 0, fewer};
  }
  return table;
}();

void store(char* out, std::uint64_t characters) {
  std::memcpy(out, &characters, sizeof characters);
}

// Bytes `shift` / 8 onwards of the 16 bytes low, high (0 <= shift < 64). The shift left is
// split in two so that a zero `shift` is no shift by 64.
std::uint64_t funnel(std::uint64_t low, std::uint64_t high, unsigned shift) {
  return (low >> shift) | ((high << 1) << (63 - shift));
}

// The digits of a significand with trailing zeros up to 17, character i in byte i of `low`
// (0-7), `high` (8-15) and `tail` (16), and how many are its own: scaling up instead of
// cutting leading zeros off makes every layout below a few stores at offsets, with no shift of
// a digit string that depends on the number of digits.
struct Digits17 {
  std::uint64_t low;
  std::uint64_t high;
  std::uint64_t tail;
  int count;
};

// Sixteen digit characters, the first eight in `first`.
struct DigitWords {
  std::uint64_t first;
  std::uint64_t second;
};

#ifdef __SSE2__

// The sixteen digits of `high` and `low` (each below 10^8) at once, in 16-bit lanes
// (W. Muła's method): each half is split into two fours, each four is divided by 1000, 100, 10
// and 1 with reciprocals, giving a, ab, abc and abcd, and a digit is each of these less ten times
// the one before. Half the instructions of two words of eight digits, and a shorter chain.
DigitWords sixteen_digits(std::uint64_t high, std::uint64_t low) {
  // Both halves in one register move, then each to the low half of its lane.
  const __m128i values = _mm_shuffle_epi32(
      _mm_cvtsi64_si128(static_cast<long long>(high | low << 32)), _MM_SHUFFLE(3, 1, 2, 0));
  // 0xD1B71759 / 2^45 is just above 1 / 10^4.
  const __m128i upper =
      _mm_srli_epi64(_mm_mul_epu32(values, _mm_set1_epi32(static_cast<int>(0xD1B71759))), 45);
  const __m128i lower = _mm_sub_epi32(values, _mm_mul_epu32(upper, _mm_set1_epi32(10000)));
  const __m128i fours = _mm_slli_epi64(_mm_or_si128(upper, _mm_slli_epi64(lower, 16)), 2);
  const auto digits = [](__m128i quadrupled) {
    const __m128i spread = _mm_unpacklo_epi32(quadrupled, quadrupled);
    const __m128i prefixes = _mm_mulhi_epu16(
        _mm_mulhi_epu16(spread,
                        _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768)),
        _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768));
    return _mm_sub_epi16(prefixes,
                         _mm_slli_epi64(_mm_mullo_epi16(prefixes, _mm_set1_epi16(10)), 16));
  };
  const __m128i characters =
      _mm_add_epi8(_mm_packus_epi16(digits(_mm_unpacklo_epi16(fours, fours)),
                                    digits(_mm_unpackhi_epi16(fours, fours))),
                   _mm_set1_epi8('0'));
  return {
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(characters)),
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(characters, characters)))};
}

#else

// The eight digits of `value` < 10^8, leading zeros included, as characters in one word:
// both halves of four, then all four pairs, then all eight digits are split at once
// (P. Khuong's method; 10486 / 2^20 divides by 100 and 103 / 2^10 by 10 in this range).
std::uint64_t eight_digits(std::uint64_t value) {
  const std::uint64_t halves = value / 10000 | (value % 10000) << 32;
  const std::uint64_t high_pairs = ((halves * 10486) >> 20) & 0x0000007F0000007FULL;
  const std::uint64_t pairs = ((halves - 100 * high_pairs) << 16) + high_pairs;
  std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
  tens += (pairs - 10 * tens) << 8;
  return tens + 0x3030303030303030ULL;
}

DigitWords sixteen_digits(std::uint64_t high, std::uint64_t low) {
  return {eight_digits(high), eight_digits(low)};
}

#endif

Digits17 seventeen_digits(std::uint64_t significand) {
  const DigitsByBitWidth& by_width =
      digits_by_bit_width[static_cast<std::size_t>(std::bit_width(significand | 1))];
  const bool more = significand >= by_width.threshold;
  const int n = by_width.fewer + (more ? 1 : 0);
  const std::uint64_t scaled =
      more ? significand * by_width.scale_more : significand * by_width.scale_fewer;
  // The first digit and the first nine are both divided out of the whole, side by side, and
  // each group of eight is then a difference: one step of division in the chain, not three.
  const std::uint64_t lead = scaled / 10000000000000000ULL;
  const std::uint64_t nine = scaled / 100000000;
  const std::uint64_t first = '0' + lead;
  const DigitWords rest = sixteen_digits(nine - lead * 100000000, scaled - nine * 100000000);
  return {first | rest.first << 8, rest.first >> 56 | rest.second << 8, rest.second >> 56, n};
}

// An integer double of 2^53 or more written exactly: fixed notation gives every integer digit
// (2^60 is 1152921504606846976, not the shortest digits 1152921504606847 and three zeros).
// Rare, so the plain way.
char* write_large_integer(char* out, double value) {
  __extension__ typedef unsigned __int128 uint128;
  uint128 rest = static_cast<uint128>(value);
  char digits[40];
  char* const end = digits + sizeof digits;
  char* begin = end;
  do {
    *--begin = static_cast<char>('0' + static_cast<unsigned>(rest % 10));
    rest /= 10;
  } while (rest != 0);
  const auto size = static_cast<std::size_t>(end - begin);
  std::memcpy(out, begin, size);
  return out + size;
}

// "e+XX", "e-XX" or with three digits.
char* write_exponent(char* out, int exponent) {
  out[0] = 'e';
  out[1] = exponent < 0 ? '-' : '+';
  const auto magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  out += 2;
  if (magnitude >= 100) {
    *out++ = static_cast<char>('0' + magnitude / 100);
  }
  out[0] = static_cast<char>('0' + magnitude % 100 / 10);
  out[1] = static_cast<char>('0' + magnitude % 10);
  return out + 2;
}

}  // namespace

ShortestDecimal shortest_decimal(double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude > 0.0 && magnitude <= std::numeric_limits<double>::max())) {
    return {0, 0};  // 0, infinities and NaNs are written by name
  }
  const auto decimal = fmt::detail::dragonbox::to_decimal(magnitude);
  return {decimal.significand, decimal.exponent};
}

namespace {

char* lay_out(char* out, double value, ShortestDecimal decimal, const Digits17& d) {
  *out = '-';
  out += std::signbit(value) ? 1 : 0;
  if (decimal.significand == 0) {
    const double magnitude = std::fabs(value);
    const char* text = magnitude == 0.0 ? "0" : std::isnan(magnitude) ? "nan" : "inf";
    const std::size_t size = magnitude == 0.0 ? 1 : 3;
    std::memcpy(out, text, size);
    return out + size;
  }

  const int n = d.count;
  const int exponent = decimal.exponent;
  const int scientific_exponent = exponent + n - 1;
  const int integer_digits = n + exponent;

  // std::to_chars picks the shorter of fixed and scientific notation, fixed on a tie.
  const int abs_exponent = scientific_exponent < 0 ? -scientific_exponent : scientific_exponent;
  const int scientific_size = n + (n > 1 ? 1 : 0) + 2 + (abs_exponent >= 100 ? 3 : 2);
  const int fixed_size =
      exponent >= 0 ? integer_digits : (integer_digits > 0 ? n + 1 : 2 - exponent);
  const bool fixed = fixed_size <= scientific_size;
  if (fixed && exponent >= 0 && std::fabs(value) >= 0x1p53) {
    return write_large_integer(out, std::fabs(value));
  }

  // Every layout stores all 17 characters; those past the text's end are overwritten by what
  // follows it or lie in the room the caller keeps.
  const std::uint64_t low = d.low;
  const std::uint64_t high = d.high;
  const std::uint64_t tail = d.tail;
  if (!fixed) {
    // d.ddde+XX; a single digit has no point, and the exponent then overwrites it.
    out[0] = static_cast<char>(low);
    out[1] = '.';
    store(out + 2, low >> 8 | high << 56);
    store(out + 10, high >> 8 | tail << 56);
    return write_exponent(out + (n > 1 ? n + 1 : 1), scientific_exponent);
  }
  if (integer_digits <= 0) {
    // 0.0...0d...d, with at most three zeros after the point (more and scientific is shorter).
    const int zeros = -integer_digits;
    std::memcpy(out, "0.000000", 8);
    store(out + 2 + zeros, low);
    store(out + 10 + zeros, high);
    out[18 + zeros] = static_cast<char>(tail);
    return out + 2 + zeros + n;
  }
  // All the digits, then those from the point on again one place further, over the first
  // copy: a point in any of 16 places at the cost of two shifts.
  store(out, low);
  store(out + 8, high);
  out[16] = static_cast<char>(tail);
  if (exponent >= 0) {
    return out + integer_digits;  // an integer below 2^53: its shortest digits are exact
  }
  const bool past_low = integer_digits >= 8;
  const bool past_high = integer_digits >= 16;  // 17 digits, one after the point
  const std::uint64_t from = past_high ? tail : past_low ? high : low;
  const std::uint64_t to = past_high ? 0 : past_low ? tail : high;
  const std::uint64_t beyond = past_low ? 0 : tail;
  const auto shift = static_cast<unsigned>(8 * (integer_digits & 7));
  store(out + integer_digits + 1, funnel(from, to, shift));
  store(out + integer_digits + 9, funnel(to, beyond, shift));
  out[integer_digits] = '.';
  return out + n + 1;
}

}  // namespace

char* write_decimal(char* out, double value, ShortestDecimal decimal) {
  return lay_out(out, value, decimal, seventeen_digits(decimal.significand));
}

char* write_shortest_cells(char* out, const double* values, std::size_t count, bool comma_first) {
  // Dragonbox for one value and the digits and layout of the one before it in the same step:
  // each is a long chain of dependent operations, and the processor overlaps the two only
  // when they stand side by side.
  if (count == 0) {
    return out;
  }
  ShortestDecimal previous = shortest_decimal(values[0]);
  for (std::size_t i = 0; i < count; ++i) {
    const Digits17 digits = seventeen_digits(previous.significand);
    const ShortestDecimal next =
        i + 1 < count ? shortest_decimal(values[i + 1]) : ShortestDecimal{};
    *out = ',';
    out += (comma_first || i > 0) ? 1 : 0;
    out = lay_out(out, values[i], previous, digits);
    previous = next;
  }
  return out;
}

#else

ShortestDecimal shortest_decimal(double) {
  return {0, 0};
}

char* write_decimal(char* out, double value, ShortestDecimal) {
  return std::to_chars(out, out + shortest_double_size, value).ptr;
}

char* write_shortest_cells(char* out, const double* values, std::size_t count, bool comma_first) {
  for (std::size_t i = 0; i < count; ++i) {
    *out = ',';
    out += (comma_first || i > 0) ? 1 : 0;
    out = write_decimal(out, values[i], {});
  }
  return out;
}

#endif

}  // namespace meltredox::batch
