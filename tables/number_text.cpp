// Writing numbers: the shortest round-trip digits (Dragonbox's, shortest_decimal.hpp), laid out
// as std::to_chars lays them out. Each number is converted once: its significand padded to 17
// digits, its digits made eight at a time in a word (number_text_digits.hpp), and stored in place
// with stores of a fixed size (the buffers have the room) rather than loops over its characters,
// which would mispredict at every number. This is most of a table row's cost.

#include "tables/number_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "tables/number_text_detail.hpp"
#include "tables/number_text_digits.hpp"
#include "tables/shortest_decimal.hpp"

namespace meltredox::tables {

namespace {

// The number of digits of 0 < n < 10^17: floor(log10 n) + 1 from its bit length (1233 / 4096
// is just above log10 2).
int digit_count(std::uint64_t n) {
  const int guess = std::bit_width(n) * 1233 >> 12;
  return guess + (n >= detail::integer_powers_of_ten[guess] ? 1 : 0);
}

void store(char* p, std::uint64_t word) {
  std::memcpy(p, &word, 8);
}

// A significand's digits followed by zeros to 17: its first digit and the 16 after it.
struct SeventeenDigits {
  static SeventeenDigits of(std::uint64_t significand, int count) {
    const std::uint64_t padded = significand * detail::integer_powers_of_ten[17 - count];
    const std::uint64_t high = padded / 100'000'000;  // nine digits
    const auto first_digit = static_cast<std::uint32_t>(high / 100'000'000);
    return {static_cast<char>('0' + first_digit),
            detail::SixteenDigits(
                static_cast<std::uint32_t>(high - std::uint64_t{first_digit} * 100'000'000),
                static_cast<std::uint32_t>(padded - high * 100'000'000))};
  }

  char first;
  detail::SixteenDigits rest;
};

// d.ddde±XX, the exponent with at least two digits; `exponent` is that of the first digit.
char* write_scientific(char* o, std::uint64_t significand, int count, int exponent) {
  const SeventeenDigits digits = SeventeenDigits::of(significand, count);
  o[0] = digits.first;
  o[1] = '.';
  digits.rest.store(o + 2);
  o += count > 1 ? count + 1 : 1;
  const auto magnitude = static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent);
  o[0] = 'e';
  o[1] = exponent < 0 ? '-' : '+';
  if (magnitude >= 100) {
    o[2] = static_cast<char>('0' + magnitude / 100);
    std::memcpy(o + 3, &detail::digit_pairs[magnitude % 100], 2);
    return o + 5;
  }
  std::memcpy(o + 2, &detail::digit_pairs[magnitude], 2);
  return o + 4;
}

// ddd.ddd, 0.000ddd or ddd000, for -4 <= exponent <= 16 (an integer has at most 17 digits).
char* write_fixed(char* o, std::uint64_t significand, int count, int exponent) {
  const SeventeenDigits digits = SeventeenDigits::of(significand, count);
  if (exponent < 0) {
    store(o, 0x3030303030302e30);  // "0.000000"
    o += 1 - exponent;
    o[0] = digits.first;
    digits.rest.store(o + 1);
    return o + count;
  }
  o[0] = digits.first;
  digits.rest.store(o + 1);
  if (count <= exponent + 1) {
    return o + exponent + 1;  // the padding zeros are the integer's own
  }
  // The point after digit exponent + 1, and the digits after it moved one place on: the 16
  // digits after the first shifted by `exponent` bytes.
  const int shift = 8 * exponent;
  const std::uint64_t first8 = digits.rest.first8();
  const std::uint64_t last8 = digits.rest.last8();
  o[exponent + 1] = '.';
  if (exponent < 8) {
    store(o + exponent + 2, first8 >> shift | (last8 << (63 - shift)) << 1);
    store(o + exponent + 10, last8 >> shift);
  } else {
    store(o + exponent + 2, last8 >> (shift - 64));
  }
  return o + count + 1;
}

char* write_special(char* out, double value) {
  const char* text =
      std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
  const std::size_t size = std::strlen(text);
  std::memcpy(out, text, size);
  return out + size;
}

// The shortest digits that read back to `value`, as std::to_chars(value) writes them: fixed
// unless scientific is strictly shorter, and an integer beyond 2^53 with its exact digits.
[[gnu::flatten]] char* write_shortest(char* out, double value) {
  const detail::Decimal decimal = detail::shortest_decimal(value);
  const int count = digit_count(decimal.significand);
  const int exponent = decimal.exponent + count - 1;  // of the first digit
  const int scientific_size =
      count + (count > 1 ? 1 : 0) + 4 + (exponent >= 100 || exponent <= -100 ? 1 : 0);
  const int fixed_size =
      exponent >= 0 ? (count <= exponent + 1 ? exponent + 1 : count + 1) : 1 - exponent + count;
  if (scientific_size < fixed_size) {
    return write_scientific(out, decimal.significand, count, exponent);
  }
  // Below 2^53 an integer's shortest digits padded with zeros are its own; beyond, the shortest
  // digits may end in other digits than the value's.
  if (count <= exponent + 1 && std::fabs(value) >= 9007199254740992.0) {
    return detail::write_exact_integer(out, value);
  }
  return write_fixed(out, decimal.significand, count, exponent);
}

// Rounded by the shortest digits, for a normal value and up to 15 digits where the 128 bits do
// not hold it (beyond about 10^17 and below 10^-11): up to 15 digits a normal double's half unit
// in the last place is below half a unit of the last digit, so shortest digits no longer than
// `digits` are the rounded ones, and longer ones round as the value does unless they end in the
// 5 of a tie (a rounding boundary between the two would be a decimal as short as they and
// nearer to the value). Anything else takes the value's exact digits.
detail::Decimal round_by_the_shortest(double value, int digits) {
  if (digits > 15 || std::fabs(value) < std::numeric_limits<double>::min()) {
    return detail::round_exactly(value, digits);
  }
  const detail::Decimal shortest = detail::shortest_decimal(value);
  const int count = digit_count(shortest.significand);
  if (count <= digits) {
    return shortest;
  }
  if (count == digits + 1 && shortest.significand % 10 == 5) {
    return detail::round_exactly(value, digits);
  }
  const std::uint64_t unit = detail::integer_powers_of_ten[count - digits];
  detail::Decimal rounded{shortest.significand / unit, shortest.exponent + count - digits};
  rounded.significand += shortest.significand % unit >= unit / 2 ? 1 : 0;
  while (rounded.significand % 10 == 0) {
    rounded.significand /= 10;
    ++rounded.exponent;
  }
  return rounded;
}

// `digits` significant digits as printf's %.{digits}g writes them: rounded exactly in 128 bits
// where that holds the value scaled to the digits, which covers a table's numbers.
[[gnu::noinline]] char* write_significant(char* out, double value, int digits) {
  detail::Decimal rounded;
  if (!detail::round_in_128_bits(value, digits, rounded)) {
    rounded = round_by_the_shortest(value, digits);
  }
  const int count = digit_count(rounded.significand);
  const int exponent = rounded.exponent + count - 1;
  if (exponent >= -4 && exponent < digits) {
    return write_fixed(out, rounded.significand, count, exponent);
  }
  return write_scientific(out, rounded.significand, count, exponent);
}

}  // namespace

char* write_number(char* out, double value, int digits) {
  const auto bits = detail::bits_of(value);
  constexpr std::uint64_t exponent_bits = std::uint64_t{0x7ff} << 52;
  if ((bits & exponent_bits) == exponent_bits) {
    return write_special(out, value);
  }
  // The sign without a branch: half the numbers of a table may be negative, in no order.
  *out = '-';
  char* const o = out + (bits >> 63);
  if (bits << 1 == 0) {
    *o = '0';
    return o + 1;
  }
  return digits > 0 ? write_significant(o, value, std::min(digits, max_digits))
                    : write_shortest(o, value);
}

std::string number_text(double value, int digits) {
  char text[number_text_size];
  return {text, write_number(text, value, digits)};
}

void append_number(std::string& text, double value, int digits) {
  char number[number_text_size];
  text.append(number, write_number(number, value, digits));
}

}  // namespace meltredox::tables
