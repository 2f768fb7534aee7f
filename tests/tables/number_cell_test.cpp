/*
 * Checks the decimal cell reader by the fault it returns and the double it stores. Accepted text,
 * fixed samples and seeded random decimals alike, is compared with std::from_chars or with a
 * literal; refused text is checked by its fault alone, which is empty, not_a_number or
 * out_of_range. The optional third argument of parse_decimal admits a decimal comma, and the tests
 * that leave it out show that a comma is then refused.
 */
#include "tables/number_cell.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

namespace meltredox::tables {
namespace {

// The reference value. from_chars accepts a leading minus but no plus, so one '+' is stepped over:
// "+1.5" is read from the 1. The text must not be empty, because of front(), and must be a whole
// valid number, since the status and end that from_chars returns are not looked at.
double correctly_rounded(const std::string& text) {
  double value = 0;
  const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
  std::from_chars(begin, text.data() + text.size(), value);
  return value;
}

TEST(DecimalCell, ReadsNumbersAsTypedDecimalsAre) {
  // Bits, not closeness: the value must be the correctly rounded double of the text.
  for (const std::string text : {"50",
                                 "50.0",
                                 "1473.15",
                                 "0.2",
                                 "-7.692016",
                                 "+1.5",
                                 ".5",
                                 "5.",
                                 "-0.0",
                                 "0",
                                 "1e3",
                                 "1.5E-3",
                                 "-2.5e+2",
                                 "0.1",
                                 "0.30000000000000004",
                                 "9007199254740993",
                                 "123456789012345678901234567890",
                                 "0.000000000000000000000012345",
                                 "1.0000000000000000000000000001",
                                 "4.9e-324",
                                 "1.7976931348623157e308"}) {
    // A start value that none of the texts stands for, so a parser that reports success without
    // storing anything fails the comparison.
    double value = 12345.0;
    ASSERT_EQ(parse_decimal(text, value), NumberFault::none) << text;
    // Equal bits also tell -0.0 from 0, which compare equal as doubles.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value),
              std::bit_cast<std::uint64_t>(correctly_rounded(text)))
        << text;
  }
}

TEST(DecimalCell, BlanksAroundANumberAreIgnored) {
  double value = 0;
  ASSERT_EQ(parse_decimal("  7.25\t", value), NumberFault::none);
  EXPECT_EQ(value, 7.25);
}

TEST(DecimalCell, RefusesWhatIsNotADecimalNumber) {
  struct Case {
    std::string text;
    NumberFault fault;
  };
  // The list type is spelled out because nested braces alone give the loop no type to deduce.
  for (const Case& c : std::initializer_list<Case>{
           {"", NumberFault::empty},
           {"  ", NumberFault::empty},
           {"abc", NumberFault::not_a_number},
           {"1,5", NumberFault::not_a_number},  // a decimal comma
           {"1.5.2", NumberFault::not_a_number},
           {"nan", NumberFault::not_a_number},
           {"inf", NumberFault::not_a_number},
           {"-infinity", NumberFault::not_a_number},
           {"0x1A", NumberFault::not_a_number},
           {"-", NumberFault::not_a_number},
           {".", NumberFault::not_a_number},
           {"1e", NumberFault::not_a_number},
           {"--1", NumberFault::not_a_number},
           {"+-1", NumberFault::not_a_number},
           {"1 2", NumberFault::not_a_number},
           {"12%", NumberFault::not_a_number},
           {"1.5D3", NumberFault::not_a_number},  // the console's Fortran exponent is not CSV
           {"1e999", NumberFault::out_of_range},
       }) {
    double value = 0;
    EXPECT_EQ(parse_decimal(c.text, value), c.fault) << '"' << c.text << '"';
  }
}

// Fault 7: a number too small for a double is 0, as the console reads it, not an error.
TEST(DecimalCell, UnderflowReadsAsZeroAsAtTheConsole) {
  // Starts at 1, so the zero expected below has to come from the call.
  double value = 1;
  ASSERT_EQ(parse_decimal("1e-400", value), NumberFault::none);
  EXPECT_EQ(value, 0.0);
  ASSERT_EQ(parse_decimal(" -2.5e-999 ", value), NumberFault::none);
  EXPECT_EQ(value, 0.0);
  // -0.0 == 0.0 holds, so only signbit shows that a negative underflow keeps its sign.
  EXPECT_TRUE(std::signbit(value));
}

TEST(DecimalCell, DecimalCommaWhereTheSeparatorAllowsIt) {
  for (const auto& [text, expected] :
       std::initializer_list<std::pair<const char*, double>>{{"50,2", 50.2},
                                                             {"-0,35", -0.35},
                                                             {" 1473,15 ", 1473.15},
                                                             {"1,5e3", 1500.0},
                                                             {"7", 7.0},
                                                             {"7.25", 7.25},
                                                             {",5", 0.5}}) {
    double value = 0;
    // With true a comma may stand for the point, and the exponent still applies: "1,5e3" is 1.5e3,
    // or 1500. A point stays valid too, as "7.25" shows.
    ASSERT_EQ(parse_decimal(text, value, true), NumberFault::none) << text;
    EXPECT_EQ(value, expected) << text;
  }
  // A number has one decimal mark at most: a second comma, or a comma and a point together, is
  // refused even where the comma is allowed.
  for (const char* text : {"1,5,2", "1.5,2", "1,5.2"}) {
    double value = 0;
    EXPECT_EQ(parse_decimal(text, value, true), NumberFault::not_a_number) << text;
  }
}

// The plain-decimal fast path divides by a power of ten; that is exact rounding only within
// its limits, so random decimals of every length are held to from_chars.
TEST(DecimalCell, FastPathRoundsLikeFromChars) {
  // The fixed seed gives the same texts on each run, so a reported failure can be repeated.
  std::mt19937_64 random(1473);
  long mismatches = 0;
  for (int i = 0; i < 200'000; ++i) {
    // Up to 9 integer and 19 fraction digits make at most 28, well past the 15 to 17 that a double
    // holds, so texts fall on both sides of the fast path's limits.
    const int integer_digits = static_cast<int>(random() % 10);
    const int fraction_digits = static_cast<int>(random() % 20);
    std::string text = random() % 2 ? "-" : "";
    for (int d = 0; d < integer_digits; ++d) {
      text += static_cast<char>('0' + random() % 10);
    }
    // Without integer digits a point and at least one digit follow, so the text is never empty, a
    // lone sign or a lone point: 0 and 0 digits give a text like "-.7". With integer digits and no
    // fraction no point is written.
    if (fraction_digits > 0 || integer_digits == 0) {
      text += '.';
      for (int d = 0; d < std::max(fraction_digits, 1); ++d) {
        text += static_cast<char>('0' + random() % 10);
      }
    }
    double value = 0;
    if (parse_decimal(text, value) != NumberFault::none ||
        std::bit_cast<std::uint64_t>(value) !=
            std::bit_cast<std::uint64_t>(correctly_rounded(text))) {
      ADD_FAILURE_AT(__FILE__, __LINE__) << text;
      // The fifth mismatch ends the loop, so a broken rounding does not report up to 200,000
      // texts.
      if (++mismatches == 5) {
        break;
      }
    }
  }
}

}  // namespace
}  // namespace meltredox::tables
