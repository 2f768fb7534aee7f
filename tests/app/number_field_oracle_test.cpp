// The number field against an independent reckoning: the exact decimal expansion of the double
// (printf with enough digits to be exact), rounded at the hundredths by hand.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "app/number_field.hpp"

namespace meltredox::console {
namespace {

// Two decimals, a tie away from zero, right-aligned in 10 columns, or asterisks.
std::string expected_field(double value) {
  // Every double below 1e10 has at most 1074 decimals: 1100 write it exactly.
  std::string exact(1200, '\0');
  exact.resize(static_cast<std::size_t>(
      std::snprintf(exact.data(), exact.size(), "%.1100f", std::fabs(value))));
  const std::size_t point = exact.find('.');
  // Rounded up exactly when the first dropped digit is 5 or more: above half, or a tie.
  const bool up = exact[point + 3] >= '5';
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, 2);
  for (std::size_t i = digits.size(); up && i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      break;
    }
    digits[i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
    }
  }
  std::string text = std::signbit(value) ? "-" : "";
  text.append(digits, 0, digits.size() - 2);
  text += '.';
  text.append(digits, digits.size() - 2, 2);
  if (text.size() > 10) {
    return std::string(10, '*');
  }
  return std::string(10 - text.size(), ' ') + text;
}

TEST(NumberField, AgreesWithTheExactDecimalExpansion) {
  std::mt19937_64 random(1311);
  for (int i = 0; i < 25000; ++i) {
    const std::uint64_t bits = random();
    const double values[] = {
        // any magnitude below 1e10, down to the subnormals
        std::ldexp(static_cast<double>(bits >> 11), -static_cast<int>(random() % 1100)),
        // odd multiples of 1/8, the only exact ties
        static_cast<double>(static_cast<std::int64_t>(bits % 200000000) - 100000000) / 8.0,
        // just around the widest values that fit
        std::nextafter(9999999.995, (bits & 1) != 0 ? 0.0 : 1e10),
        std::nextafter(-999999.995, (bits & 1) != 0 ? 0.0 : -1e10),
    };
    for (double value : values) {
      value = (bits & 2) != 0 ? -value : value;
      if (std::fabs(value) >= 1e10) {
        continue;
      }
      const NumberField field = format_number_field(value);
      ASSERT_EQ(std::string(field.data(), field.size()), expected_field(value))
          << std::bit_cast<std::uint64_t>(value);
    }
  }
}

}  // namespace
}  // namespace meltredox::console
