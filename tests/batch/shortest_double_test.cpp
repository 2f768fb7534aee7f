// The batch program writes its numbers with its own layout around Dragonbox's digits; the
// promise is the exact text of std::to_chars, so that is what every case is held to.

#include "batch/shortest_double.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace meltredox::batch {
namespace {

std::string standard_text(double value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

std::string batch_text(double value) {
  char text[shortest_double_size];
  return {text, write_shortest(text, value)};
}

// Counts the mismatches and keeps the first few for the failure message.
struct Comparison {
  long mismatches = 0;
  std::string first;

  void check(double value) {
    const std::string expected = standard_text(value);
    const std::string actual = batch_text(value);
    if (expected != actual && ++mismatches <= 5) {
      first += expected + " written as " + actual + "\n";
    }
  }
};

TEST(ShortestDouble, EdgeValuesAsStdToChars) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double values[] = {
      0.0,
      -0.0,
      1.0,
      -1.0,
      inf,
      -inf,
      std::nan(""),
      -std::nan(""),
      std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),
      0x1p53,
      0x1p53 + 2,
      0x1p60,
      0x1p70,  // integers past 2^53 are written exactly
      1e15,
      1e16,
      1e17,
      123456789012345678.0,
      1e21,
      1e22,
      9.999999999999999e21,
      1e5,
      123456.0,
      100000.5,  // fixed against scientific, and the tie
      1e-4,
      1e-5,
      1.5e-5,
      0.001,
      0.00123456789,  // the zeros after "0."
      0.1,
      0.2,
      0.30000000000000004,
      1.0 / 3.0,
      2.0 / 3.0,
      5e-324,
      1e-300,
      1e300,
      1e100,
      9.5,
      0.5,
      25.0685706056163,
      -7.692016397512896,
      131.42464029106878,
  };
  Comparison comparison;
  for (const double value : values) {
    comparison.check(value);
    comparison.check(std::nextafter(value, 0.0));
    comparison.check(std::nextafter(value, inf));
  }
  EXPECT_EQ(comparison.mismatches, 0) << comparison.first;
}

TEST(ShortestDouble, EveryNumberOfDigitsAndDecimalExponent) {
  Comparison comparison;
  for (int exponent = -325; exponent <= 309; ++exponent) {
    for (const char* digits : {"1", "12", "123", "1234567", "12345678", "123456789",
                               "1234567890123456", "12345678901234567", "99999999999999999"}) {
      const std::string text = std::string(digits) + "e" + std::to_string(exponent);
      double value = 0;
      std::from_chars(text.data(), text.data() + text.size(), value);
      comparison.check(value);
      comparison.check(-value);
    }
  }
  EXPECT_EQ(comparison.mismatches, 0) << comparison.first;
}

TEST(ShortestDouble, RandomDoublesAsStdToChars) {
  std::mt19937_64 random(20050583);
  std::uniform_real_distribution<double> decades(-30.0, 30.0);
  Comparison comparison;
  for (int i = 0; i < 1'000'000; ++i) {
    comparison.check(std::bit_cast<double>(random()));  // every exponent, subnormals, NaNs
    comparison.check(std::pow(10.0, decades(random)));  // magnitudes of model results
    comparison.check(static_cast<double>(random() >> (random() % 64)));  // integers
  }
  EXPECT_EQ(comparison.mismatches, 0) << comparison.first;
}

// Cells are written by a loop of their own, which finds the digits of each value beside the
// layout of the one before: counts around its steps, with and without a first comma.
TEST(ShortestDouble, CellsAsStdToCharsJoinedByCommas) {
  std::mt19937_64 random(1473);
  std::uniform_real_distribution<double> decades(-30.0, 30.0);
  for (const std::size_t count : {0U, 1U, 2U, 3U, 15U, 16U, 17U, 100U}) {
    for (const bool comma_first : {false, true}) {
      std::vector<double> values;
      std::string expected;
      for (std::size_t i = 0; i < count; ++i) {
        const double value = i % 3 == 0   ? std::bit_cast<double>(random())
                             : i % 3 == 1 ? std::pow(10.0, decades(random))
                                          : -std::pow(10.0, decades(random));
        values.push_back(value);
        if (comma_first || i > 0) {
          expected += ',';
        }
        expected += standard_text(value);
      }
      std::vector<char> text(count * (shortest_double_size + 1) + 1);
      char* end = write_shortest_cells(text.data(), values.data(), count, comma_first);
      EXPECT_EQ(std::string(text.data(), end), expected) << count << " values";
    }
  }
}

}  // namespace
}  // namespace meltredox::batch
