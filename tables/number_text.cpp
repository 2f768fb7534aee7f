// Writing numbers: Dragonbox's shortest round-trip digits, laid out as std::to_chars lays them
// out. Each number is converted once and its digits written two at a time; a number's length
// varies, so the text is moved into place with copies of a fixed size (the buffers have the
// room) rather than loops over its characters, which would mispredict at every number. This is
// most of a table row's cost.

#include "tables/number_text.hpp"

#include <dragonbox/dragonbox.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "tables/number_text_detail.hpp"

namespace meltredox::tables {

namespace {

constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

constexpr std::array<std::uint64_t, 18> powers_of_ten = [] {
  std::array<std::uint64_t, 18> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

void write_2_digits(char* p, std::uint32_t n) {
  std::memcpy(p, &digit_pairs[2 * n], 2);
}

void write_4_digits(char* p, std::uint32_t n) {
  write_2_digits(p, n / 100);
  write_2_digits(p + 2, n % 100);
}

void write_8_digits(char* p, std::uint32_t n) {
  write_4_digits(p, n / 10000);
  write_4_digits(p + 4, n % 10000);
}

// The digits of a significand below 10^17 and some 32 zeros after them: room for every
// fixed-size copy below, and the zeros that pad an integer.
class SignificandDigits {
 public:
  explicit SignificandDigits(std::uint64_t significand) {
    const std::uint64_t high = significand / 100'000'000;  // below 10^9
    const auto low = static_cast<std::uint32_t>(significand - high * 100'000'000);
    const auto top = static_cast<std::uint32_t>(high / 100'000'000);
    const auto middle = static_cast<std::uint32_t>(high - std::uint64_t{top} * 100'000'000);
    text_[0] = static_cast<char>('0' + top);
    write_8_digits(&text_[1], middle);
    write_8_digits(&text_[9], low);
    std::memset(&text_[17], '0', 32);
    // floor(log10(significand)) from its bit length (1233 / 4096 is just above log10 2).
    const int guess = std::bit_width(significand) * 1233 >> 12;
    count_ = guess + (significand >= powers_of_ten[guess] ? 1 : 0);
  }

  // The significant digits, followed by zeros.
  const char* digits() const { return &text_[17 - count_]; }
  int count() const { return count_; }

 private:
  std::array<char, 17 + 32> text_;
  int count_;
};

// d.ddde±XX, the exponent with at least two digits.
char* write_scientific(char* o, const char* digits, int count, int exponent) {
  o[0] = digits[0];
  o[1] = '.';
  std::memcpy(o + 2, digits + 1, 16);
  o += count > 1 ? count + 1 : 1;
  o[0] = 'e';
  o[1] = exponent < 0 ? '-' : '+';
  const auto magnitude = static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent);
  if (magnitude >= 100) {
    o[2] = static_cast<char>('0' + magnitude / 100);
    write_2_digits(o + 3, magnitude % 100);
    return o + 5;
  }
  write_2_digits(o + 2, magnitude);
  return o + 4;
}

// ddd.ddd, 0.000ddd or ddd000: -4 <= exponent <= 16.
char* write_fixed(char* o, const char* digits, int count, int exponent) {
  if (exponent < 0) {
    std::memcpy(o, "0.000", 5);
    std::memcpy(o + 1 - exponent, digits, 17);
    return o + 1 - exponent + count;
  }
  std::memcpy(o, digits, 17);
  if (count <= exponent + 1) {
    return o + exponent + 1;
  }
  o[exponent + 1] = '.';
  std::memcpy(o + exponent + 2, digits + exponent + 1, 16);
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
char* write_shortest(char* out, double value) {
  const auto decimal = jkj::dragonbox::to_decimal(value, jkj::dragonbox::policy::sign::ignore);
  const SignificandDigits digits(decimal.significand);
  const int count = digits.count();
  const int exponent = decimal.exponent + count - 1;  // of the first digit
  const int scientific_size =
      count + (count > 1 ? 1 : 0) + 4 + (exponent >= 100 || exponent <= -100 ? 1 : 0);
  const int fixed_size =
      exponent >= 0 ? (count <= exponent + 1 ? exponent + 1 : count + 1) : 1 - exponent + count;
  if (scientific_size < fixed_size) {
    return write_scientific(out, digits.digits(), count, exponent);
  }
  // Below 2^53 an integer's shortest digits padded with zeros are its own; beyond, the shortest
  // digits may end in other digits than the value's.
  if (count <= exponent + 1 && std::fabs(value) >= 9007199254740992.0) {
    return detail::write_exact_integer(out, value);
  }
  return write_fixed(out, digits.digits(), count, exponent);
}

// `digits` significant digits as printf's %.{digits}g writes them.
char* write_significant(char* out, double value, int digits) {
  const auto shortest = jkj::dragonbox::to_decimal(value, jkj::dragonbox::policy::sign::ignore);
  const int shortest_count = SignificandDigits(shortest.significand).count();
  detail::Decimal rounded{shortest.significand, shortest.exponent};
  if (shortest_count > digits) {
    // The shortest digits round as the value does unless they end in the 5 of a tie: a rounding
    // boundary between the two would be a decimal as short and nearer to the value.
    if (shortest_count == digits + 1 && shortest.significand % 10 == 5) {
      rounded = detail::round_exactly(value, digits);
    } else {
      const std::uint64_t unit = powers_of_ten[shortest_count - digits];
      rounded.significand = shortest.significand / unit;
      rounded.exponent += shortest_count - digits;
      if (shortest.significand % unit >= unit / 2) {
        ++rounded.significand;
      }
      while (rounded.significand % 10 == 0) {
        rounded.significand /= 10;
        ++rounded.exponent;
      }
    }
  } else if (digits > 15 || std::fabs(value) < std::numeric_limits<double>::min()) {
    // Up to 15 digits a normal double's half unit in the last place is below half a unit of
    // the last digit, and the shortest digits are the rounded ones; at 16 and 17 digits, and
    // for a subnormal, whose unit in the last place is larger, they need not be.
    rounded = detail::round_exactly(value, digits);
  }
  const SignificandDigits text(rounded.significand);
  const int count = text.count();
  const int exponent = rounded.exponent + count - 1;
  if (exponent >= -4 && exponent < digits) {
    return write_fixed(out, text.digits(), count, exponent);
  }
  return write_scientific(out, text.digits(), count, exponent);
}

}  // namespace

char* write_number(char* out, double value, int digits) {
  if (!std::isfinite(value)) {
    return write_special(out, value);
  }
  char* o = out;
  if (std::signbit(value)) {
    *o++ = '-';
  }
  if (value == 0.0) {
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

}  // namespace meltredox::tables
