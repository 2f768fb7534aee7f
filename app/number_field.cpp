#include "app/number_field.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace meltredox::console {

namespace {

constexpr NumberField right_aligned(std::string_view text) {
  NumberField field{};
  field.fill(' ');
  std::copy(text.begin(), text.end(), field.end() - static_cast<std::ptrdiff_t>(text.size()));
  return field;
}

// The magnitude in hundredths, rounded to the nearest from its exact binary value, an exact tie
// away from zero. Integer arithmetic on the bits: a magnitude below 1e10 is mantissa × 2^exponent
// with a mantissa below 2^53 and an exponent of -19 or less, so 100 × mantissa fits in 60 bits
// and the shift is exact.
std::uint64_t rounded_hundredths(double magnitude) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased_exponent = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;  // of the lowest mantissa bit of a subnormal
  if (biased_exponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased_exponent - 1075;
  }
  const std::uint64_t scaled = mantissa * 100;
  const int shift = -exponent;
  if (shift > 60) {
    return 0;  // below half a hundredth
  }
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const std::uint64_t remainder = scaled & ((half << 1) - 1);
  return (scaled >> shift) + (remainder >= half ? 1 : 0);
}

constexpr NumberField too_wide = right_aligned("**********");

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
    return too_wide;
  }
  // Laid out from the right: two decimals, the point, the whole part, the sign.
  std::uint64_t hundredths = rounded_hundredths(std::fabs(value));
  NumberField field;
  field.fill(' ');
  std::size_t at = number_field_width;
  field[--at] = static_cast<char>('0' + hundredths % 10);
  hundredths /= 10;
  field[--at] = static_cast<char>('0' + hundredths % 10);
  hundredths /= 10;
  field[--at] = '.';
  do {
    if (at == 0) {
      return too_wide;
    }
    field[--at] = static_cast<char>('0' + hundredths % 10);
    hundredths /= 10;
  } while (hundredths > 0);
  if (std::signbit(value)) {
    if (at == 0) {
      return too_wide;
    }
    field[--at] = '-';  // kept when the value rounds to zero: "-0.00"
  }
  return field;
}

}  // namespace meltredox::console
