#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace meltredox::tables {

namespace detail {

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

inline constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace detail

// The text without the blanks around it: spaces, tabs and the no-break spaces (U+00A0, U+202F)
// that spreadsheets and copied web tables leave there. Headers and cells are trimmed alike.
std::string_view trim_blanks(std::string_view text);

enum class NumberFault { none, empty, not_a_number, out_of_range };

// Reads a number cell: blanks around it (trim_blanks) are ignored; an optional sign, digits with an
// optional decimal point (or, with `decimal_comma`, a decimal comma: 50,2), and an optional
// exponent (1.5e3). The value is the correctly rounded double, as a decimal typed at the console is
// read: one too small for a double is 0. Words such as inf or nan are not numbers here.
NumberFault parse_decimal(std::string_view cell, double& value, bool decimal_comma = false);

// The number at the start of [begin, end) when it is a plain decimal (a sign, digits, a `point`
// and digits; no blanks, no exponent) of at most 19 digits whose integer value m is at most 2^53:
// then m / 10^k is correctly rounded in one division (Clinger's fast path), and that covers every
// ordinary analysis. Returns the end of the number, or nullptr (with `value` untouched) when the
// text does not start so; parse_decimal then decides. Defined here so that a reader of many
// cells (read_unquoted) makes no call for each, which was some 3 % of the time of a row.
inline const char* parse_plain_decimal(const char* p, const char* end, double& value,
                                       char point = '.') {
  const bool negative = p < end && *p == '-';
  p += (p < end && (*p == '-' || *p == '+')) ? 1 : 0;
  std::uint64_t mantissa = 0;
  const char* const integer_begin = p;
  while (p < end && detail::is_digit(*p)) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    ++p;
  }
  std::ptrdiff_t digits = p - integer_begin;
  std::ptrdiff_t fraction_digits = 0;
  if (p < end && *p == point) {
    const char* const fraction_begin = ++p;
    while (p < end && detail::is_digit(*p)) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
      ++p;
    }
    fraction_digits = p - fraction_begin;
    digits += fraction_digits;
  }
  constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;
  if (digits == 0 || digits > 19 || mantissa > exact_limit) {
    return nullptr;
  }
  const double magnitude = static_cast<double>(mantissa) / detail::powers_of_ten[fraction_digits];
  value = negative ? -magnitude : magnitude;
  return p;
}

}  // namespace meltredox::tables
