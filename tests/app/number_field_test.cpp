/*
 * Pins down how a double becomes a field of ten characters with two decimals: which way it rounds,
 * when its sign is kept, and what stands in the field when the number is too wide or not finite.
 * The tests compare the whole field, leading blanks included, through one small helper.
 */
#include "app/number_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace meltredox::console {
namespace {

std::string field(double value) {
  const NumberField digits = format_number_field(value);
  return {digits.data(), digits.size()};
}

TEST(NumberField, RoundsTheExactBinaryValueToHundredths) {
  // Multiplying by 100 before rounding would fail here: 0.015 lies just below the half, but 0.015
  // * 100 comes out as exactly 1.5 in double arithmetic and would give 0.02.
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {1.234, "      1.23"},
      {8.5, "      8.50"},
      {-0.456, "     -0.46"},
      {0.234, "      0.23"},
      {123.0, "    123.00"},
      {0.0, "      0.00"},
      {0.004, "      0.00"},  // leading zero
      {0.5, "      0.50"},
      // Decimal halves that are not halves in binary round by their binary value.
      {0.005, "      0.01"},  // 0.005000000000000000104...
      {0.015, "      0.01"},  // 0.01499999999999999944...
      {2.675, "      2.67"},  // 2.67499999999999982236...
      {1.005, "      1.00"},
      {-0.045, "     -0.04"},
      {5e-324, "      0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field(c.value), c.expected) << c.value;
  }
}

// The odd multiples of 1/8 are the only doubles exactly halfway between two hundredths: they go
// away from zero, where printf's half-to-even would give 0.12, 0.62 and -2.12.
TEST(NumberField, ExactTiesRoundAwayFromZero) {
  // 0.125 is 12.5 hundredths and goes to 0.13. The rule holds up to the full width: 9999999.88
  // takes all ten columns, as does -999999.88 with its sign.
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0.125, "      0.13"},       {0.375, "      0.38"},       {0.625, "      0.63"},
      {0.875, "      0.88"},       {-0.125, "     -0.13"},      {-2.125, "     -2.13"},
      {1048576.625, "1048576.63"}, {9999999.875, "9999999.88"}, {-999999.875, "-999999.88"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field(c.value), c.expected) << c.value;
  }
}

TEST(NumberField, NegativeValuesThatRoundToZeroKeepTheirSign) {
  EXPECT_EQ(field(-0.004), "     -0.00");
  // -0.0 < 0 is false, so the sign has to come from the sign bit and not from a comparison.
  EXPECT_EQ(field(-0.0), "     -0.00");
  EXPECT_EQ(field(-5e-324), "     -0.00");
}

TEST(NumberField, ValuesWiderThanTenColumnsAreAsterisks) {
  const double below_rounding_up = 9999999.995;    // 9999999.99499999918...
  const double below_rounding_down = -999999.995;  // -999999.99499999999534...
  // The rounded text decides, not the value: the next double above 9999999.995 is still below 1e7,
  // but rounds to 10000000.00, which needs 11 characters. For negative numbers the sign costs one
  // digit.
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {9999999.99, "9999999.99"},
      {below_rounding_up, "9999999.99"},
      {std::nextafter(below_rounding_up, 1e300), "**********"},
      {10000000.0, "**********"},
      {-999999.99, "-999999.99"},
      {below_rounding_down, "-999999.99"},
      {std::nextafter(below_rounding_down, -1e300), "**********"},
      {-1000000.0, "**********"},
      {1e300, "**********"},
      {-std::numeric_limits<double>::max(), "**********"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field(c.value), c.expected) << c.value;
  }
}

TEST(NumberField, NonFiniteValuesAreNamed) {
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(field(std::numeric_limits<double>::quiet_NaN()), "       NaN");
  // The sign of a NaN is dropped, while that of an infinity is kept.
  EXPECT_EQ(field(-std::numeric_limits<double>::quiet_NaN()), "       NaN");
  EXPECT_EQ(field(infinity), "  Infinity");
  EXPECT_EQ(field(-infinity), " -Infinity");
}

}  // namespace
}  // namespace meltredox::console
