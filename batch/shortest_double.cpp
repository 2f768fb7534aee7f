#include "batch/shortest_double.hpp"

// The shortest digits come from fmt's Dragonbox (with its full table of powers of ten, the
// fastest variant), and the layout below reproduces std::to_chars around them. Formatting is
// the largest cost per row of the batch program, and libstdc++'s to_chars takes about half as
// long again for the same text. A test holds the two equal over millions of doubles. Built
// without fmt, the writer is std::to_chars itself.
#ifdef MELTREDOX_DRAGONBOX
#define FMT_USE_FULL_CACHE_DRAGONBOX 1
#include <fmt/format.h>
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

__extension__ typedef unsigned __int128 uint128;

constexpr auto powers_of_ten = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) {
    powers[i] = powers[i - 1] * 10;
  }
  return powers;
}();

int digit_count(std::uint64_t value) {
  // 1233 / 4096 is just above log10(2): a first guess from the bit length, at most one short.
  const int guess = (std::bit_width(value | 1) * 1233) >> 12;
  return guess + 1 - (value < powers_of_ten[guess] ? 1 : 0);
}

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

void store(char* out, uint128 characters) {
  std::memcpy(out, &characters, sizeof characters);
}

// An integer double below 10^22 written exactly: fixed notation gives every integer digit
// (2^60 is 1152921504606846976, not the shortest digits 1152921504606847 and three zeros).
char* write_integer(char* out, double value) {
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

}  // namespace

ShortestDecimal shortest_decimal(double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude > 0.0 && magnitude <= std::numeric_limits<double>::max())) {
    return {0, 0};  // 0, infinities and NaNs are written by name
  }
  const auto decimal = fmt::detail::dragonbox::to_decimal(magnitude);
  return {decimal.significand, decimal.exponent};
}

char* write_decimal(char* out, double value, ShortestDecimal decimal) {
  if (std::signbit(value)) {
    *out++ = '-';
  }
  if (decimal.significand == 0) {
    const double magnitude = std::fabs(value);
    const char* text = magnitude == 0.0 ? "0" : std::isnan(magnitude) ? "nan" : "inf";
    const std::size_t size = magnitude == 0.0 ? 1 : 3;
    std::memcpy(out, text, size);
    return out + size;
  }
  value = std::fabs(value);

  const std::uint64_t significand = decimal.significand;
  const int n = digit_count(significand);
  const int exponent = decimal.exponent;
  const int scientific_exponent = exponent + n - 1;
  const int abs_exponent = scientific_exponent < 0 ? -scientific_exponent : scientific_exponent;

  // std::to_chars picks the shorter of fixed and scientific notation, fixed on a tie.
  const int scientific_size = n + (n > 1 ? 1 : 0) + 2 + (abs_exponent >= 100 ? 3 : 2);
  const int fixed_size = exponent >= 0 ? n + exponent : (n + exponent > 0 ? n + 1 : 2 - exponent);
  if (fixed_size <= scientific_size && exponent >= 0) {
    return write_integer(out, value);
  }

  // The first digit apart, the others (at most 16) in `rest`. The digits are made as 17 with
  // leading zeros and the zeros then shifted out, so that the number of digits, which differs
  // from value to value, costs no branch.
  const std::uint64_t lead = significand / 10000000000000000ULL;
  const std::uint64_t low16 = significand % 10000000000000000ULL;
  const uint128 padded =
      eight_digits(low16 / 100000000) | static_cast<uint128>(eight_digits(low16 % 100000000)) << 64;
  const int drop = 17 - n;  // leading zeros among the 17
  const uint128 from_first = padded >> (8 * (drop > 0 ? drop - 1 : 0));
  const char first = n == 17 ? static_cast<char>('0' + lead) : static_cast<char>(from_first);
  const uint128 rest = n == 17 ? padded : from_first >> 8;

  if (fixed_size <= scientific_size) {
    const int integer_digits = n + exponent;
    if (integer_digits > 0) {
      // d...d.d...d: the first digit, the rest of the integer part, the point, the fraction.
      const int shift = 8 * (integer_digits - 1);
      out[0] = first;
      store(out + 1, rest & ((static_cast<uint128>(1) << shift) - 1));
      out[integer_digits] = '.';
      store(out + integer_digits + 1, rest >> shift);
      return out + n + 1;
    }
    // 0.0...0d...d, with at most three zeros after the point (more and scientific is shorter).
    const int zeros = -integer_digits;
    std::memcpy(out, "0.000000", 8);
    out[2 + zeros] = first;
    store(out + 3 + zeros, rest);
    return out + 2 + zeros + n;
  }

  // d.ddde+XX
  out[0] = first;
  char* end = out + 1;
  if (n > 1) {
    out[1] = '.';
    store(out + 2, rest);
    end = out + 1 + n;
  }
  end[0] = 'e';
  end[1] = scientific_exponent < 0 ? '-' : '+';
  end += 2;
  if (abs_exponent >= 100) {
    *end++ = static_cast<char>('0' + abs_exponent / 100);
  }
  end[0] = static_cast<char>('0' + abs_exponent % 100 / 10);
  end[1] = static_cast<char>('0' + abs_exponent % 10);
  return end + 2;
}

#else

ShortestDecimal shortest_decimal(double) {
  return {0, 0};
}

char* write_decimal(char* out, double value, ShortestDecimal) {
  return std::to_chars(out, out + shortest_double_size, value).ptr;
}

#endif

char* write_shortest_cells(char* out, const double* values, std::size_t count, bool comma_first) {
  constexpr std::size_t group = 16;
  ShortestDecimal decimals[group];
  for (std::size_t first = 0; first < count; first += group) {
    const std::size_t size = std::min(group, count - first);
    for (std::size_t i = 0; i < size; ++i) {
      decimals[i] = shortest_decimal(values[first + i]);
    }
    for (std::size_t i = 0; i < size; ++i) {
      *out = ',';
      out += (comma_first || first + i > 0) ? 1 : 0;
      out = write_decimal(out, values[first + i], decimals[i]);
    }
  }
  return out;
}

}  // namespace meltredox::batch
