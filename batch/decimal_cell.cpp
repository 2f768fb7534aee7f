/*
 * Turns the text of a cell into a double by two routes. parse_decimal first tries
 * parse_plain_decimal on the cell as it stands and accepts the result only if it used up the whole
 * cell; other text is trimmed, checked at its start and given to from_chars.
 */
#include "batch/decimal_cell.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace meltredox::batch {

namespace {

bool is_blank_char(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank_char(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank_char(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Powers up to 1e22 are exact as doubles, which the single rounding of the division relies on.
constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

const char* parse_plain_decimal(const char* p, const char* end, double& value) {
  const bool negative = p < end && *p == '-';
  p += (p < end && (*p == '-' || *p == '+')) ? 1 : 0;
  std::uint64_t mantissa = 0;
  const char* const integer_begin = p;
  while (p < end && is_digit(*p)) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    ++p;
  }
  std::ptrdiff_t digits = p - integer_begin;
  std::ptrdiff_t fraction_digits = 0;
  if (p < end && *p == '.') {
    const char* const fraction_begin = ++p;
    while (p < end && is_digit(*p)) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
      ++p;
    }
    fraction_digits = p - fraction_begin;
    digits += fraction_digits;
  }
  constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;
  // Leading zeros count as digits too. Nineteen nines still fit in 64 bits; a longer run may wrap
  // the mantissa, but its digit count rejects it here.
  if (digits == 0 || digits > 19 || mantissa > exact_limit) {
    return nullptr;
  }
  // For "-12.50" the mantissa is 1250 with 2 fraction digits, so 1250 / 100 = 12.5, then negated.
  // Negating the double rather than the integer keeps the sign of "-0".
  const double magnitude = static_cast<double>(mantissa) / powers_of_ten[fraction_digits];
  value = negative ? -magnitude : magnitude;
  return p;
}

bool is_blank(std::string_view cell) {
  return trim(cell).empty();
}

NumberFault parse_decimal(std::string_view cell, double& value) {
  if (cell.empty()) {
    return NumberFault::empty;
  }
  const char* const end = cell.data() + cell.size();
  // "1.5e3" stops at the e with 1.5 already stored, and from_chars then overwrites it with 1500.
  // So `value` means something only when the result is none.
  if (parse_plain_decimal(cell.data(), end, value) == end) {
    return NumberFault::none;
  }
  std::string_view text = trim(cell);
  if (text.empty()) {
    return NumberFault::empty;
  }
  // from_chars takes no plus sign, and it would take inf, nan and their spellings, which are
  // not measurements: the text must start with a digit or a point after the sign.
  const bool plus = text.front() == '+';
  if (plus) {
    text.remove_prefix(1);
  }
  // After a plus no minus is accepted, so "+-5" is refused.
  const std::size_t lead = (!plus && !text.empty() && text.front() == '-') ? 1 : 0;
  if (text.size() <= lead || !(is_digit(text[lead]) || text[lead] == '.')) {
    return NumberFault::not_a_number;
  }
  const char* const text_end = text.data() + text.size();
  const auto [stop, error] =
      std::from_chars(text.data(), text_end, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    return NumberFault::out_of_range;
  }
  // "12abc" converts but stops early, and a lone "." passes the check above but has no digits;
  // both end here.
  if (error != std::errc{} || stop != text_end) {
    return NumberFault::not_a_number;
  }
  return NumberFault::none;
}

}  // namespace meltredox::batch
