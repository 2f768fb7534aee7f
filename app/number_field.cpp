#include "app/number_field.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace meltredox {

namespace {

NumberField right_aligned(std::string_view text) {
  NumberField field;
  field.fill(' ');
  std::copy(text.begin(), text.end(), field.end() - static_cast<std::ptrdiff_t>(text.size()));
  return field;
}

// A double lies exactly halfway between two hundredths only when it is an odd multiple of 1/8
// (x.125, x.375, x.625, x.875): its lowest set bit is worth 2^-3.
bool is_hundredths_tie(double magnitude) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased_exponent = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;  // of the lowest mantissa bit of a subnormal
  if (biased_exponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased_exponent - 1075;
  }
  return mantissa != 0 && exponent + std::countr_zero(mantissa) == -3;
}

}  // namespace

NumberField format_number_field(double value) {
  if (std::isnan(value)) {
    return right_aligned("NaN");
  }
  if (std::isinf(value)) {
    return right_aligned(value < 0 ? "-Infinity" : "Infinity");
  }
  // Far too wide whatever the rounding; keeps the digits below within a small buffer.
  if (std::fabs(value) >= 1e10) {
    return right_aligned("**********");
  }
  char digits[24];
  char* end;
  if (is_hundredths_tie(std::fabs(value))) {
    // Written with its three exact decimals, the last a 5, which goes; the hundredths digit is
    // then a 2 or a 7, so adding one hundredth to the magnitude never carries.
    end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3).ptr;
    --end;
    ++end[-1];
  } else {
    end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2).ptr;
  }
  const std::string_view text(digits, static_cast<std::size_t>(end - digits));
  return right_aligned(text.size() > number_field_width ? "**********" : text);
}

}  // namespace meltredox
