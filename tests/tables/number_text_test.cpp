/*
 * Checks the text that doubles are written as, and the doubles that text is read as, against
 * std::to_chars, std::from_chars, printf and literals. Chosen edge values and seeded random ones
 * form a shared pool, which the tests write with the shortest digits or with a digit count and, in
 * places, read back. The digit emitter and the exact integer writer beneath the public functions
 * are also tested directly. Comparisons with std::to_chars are built only where the library has it
 * for doubles, and those with fast_float only where both readers are available; the rest do not
 * depend on either.
 */
#include "tables/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tables/number_text_detail.hpp"
#include "tables/number_text_digits.hpp"

namespace meltredox::tables {
namespace {

// printf's %.Ng, the reference for a digit count.
std::string printf_g(double value, int digits) {
  // At 17 digits the longest %g text has 24 characters, as in "-1.7976931348623157e+308", so 64
  // leaves ample room.
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

double from_bits(std::uint64_t bits) {
  return std::bit_cast<double>(bits);
}

// Doubles where a writer goes wrong: the limits, subnormals, powers of two (whose rounding
// interval is lopsided) and of ten and their neighbours (whose shortest digits may be a power of
// ten above them), the integers about 2^53 and up to 10^22 (where the shortest digits stop being
// an integer's own), the edges of fixed against scientific, and 17-digit values.
std::vector<double> edge_values() {
  // Up to 2^53 every integer is a double; above it they lie two apart, so the neighbour listed is
  // two_53 + 2.
  constexpr double two_53 = 9007199254740992.0;
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                1e-7,
                                1.5e-7,
                                1e16,
                                1e15,
                                123456789012345680000.0,
                                1e21,
                                1e22,
                                1e23,
                                0.0001,
                                0.001,
                                100.0,
                                1e100,
                                1e-100,
                                5e-324,
                                1.6191609804787046,
                                0.14812283539701052,
                                -7.692016397512896,
                                0.30000000000000004,
                                9.999999999999999e22,
                                two_53 - 1,
                                two_53,
                                two_53 + 2,
                                -two_53 * 3,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::epsilon()};
  // -1074 is the exponent of the smallest subnormal and 1023 that of the largest power of two, so
  // each power here is exact. 1.5 times 2^-1074 is not a double: it is a tie and rounds to the
  // even neighbour, 2^-1073.
  for (int e = -1074; e <= 1023; ++e) {
    values.push_back(std::ldexp(1.0, e));
    values.push_back(-std::ldexp(1.5, e));
  }
  // The range in which a power of ten is neither 0 nor infinite as a double: 1e-324 is less than
  // half the smallest subnormal and would round to 0.
  for (int e = -323; e <= 308; ++e) {
    const double power = std::pow(10.0, e);
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0));
    // Twice the power only gives the direction, upwards; at e = 308 it is infinity, which serves
    // as well.
    values.push_back(std::nextafter(power, 2 * power));
    // At e = 308 this overflows to -infinity, so the pool holds a value that is not finite, and
    // the tests that use it must cope with the text "-inf".
    values.push_back(-9.87654321 * power);
    values.push_back(1.25 * power);
  }
  return values;
}

// Random doubles: integers from 2^53 to 10^22, subnormals of every length, decimals of few
// digits (whose shortest digits end in the 5 of a tie: 0.35, 2.5, 1.125e-5, 0.0625), random bit
// patterns and values of a table's range.
std::vector<double> random_values() {
  std::vector<double> values;
  std::mt19937_64 random(20251101);
  for (int i = 0; i < 2000; ++i) {
    // The factor runs from 1 to 1.999 and the exponent from 53 to 73, so the values end just below
    // 2^74, about 1.9e22.
    values.push_back(std::floor(std::ldexp(1.0 + static_cast<double>(random() % 1000) / 1000.0,
                                           53 + static_cast<int>(random() % 21))));
    // A shift by 12 to 63 clears the sign and exponent bits and leaves 52 down to 1 bits of
    // fraction, which makes a subnormal or 0.
    values.push_back(from_bits(random() >> (12 + random() % 52)));
  }
  for (int i = 0; i < 20000; ++i) {
    const double digits = static_cast<double>(random() % 100000);
    // At most five digits over 10^0 to 10^11: 35 over 100 gives 0.35.
    values.push_back(digits / std::pow(10.0, static_cast<double>(random() % 12)));
    // Dividing by a power of two is exact, so these hold true decimal ties: 1 over 16 is exactly
    // 0.0625.
    values.push_back(std::ldexp(digits, -static_cast<int>(random() % 20)));
  }
  for (int i = 0; i < 200000; ++i) {
    const double v = from_bits(random());
    if (std::isfinite(v)) {
      values.push_back(v);
    }
    // The standard fixes the generator's sequence but not the distribution's method, so these
    // values may differ between standard libraries despite the seed.
    values.push_back(std::uniform_real_distribution<double>(-200.0, 200.0)(random));
  }
  return values;
}

// The edge values come first, so a test that stops at its first failure names one of them before
// any random value.
std::vector<double> all_values() {
  std::vector<double> values = edge_values();
  const std::vector<double> more = random_values();
  values.insert(values.end(), more.begin(), more.end());
  return values;
}

#if defined(__cpp_lib_to_chars)
// Without a format to_chars picks the shorter of fixed and scientific, and fixed when they are
// equally long: 1e16 becomes "1e+16", as in full it would take 17 characters.
std::string std_text(double value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// The general format with a precision follows printf's %g, trailing zeros dropped, but does not
// depend on the locale.
std::string std_text(double value, int digits) {
  char text[64];
  return {text,
          std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr};
}

TEST(NumberText, ShortestTextIsStdToCharsAndReadsBack) {
  for (const double v : all_values()) {
    char text[number_text_size];
    char* end = write_number(text, v);
    ASSERT_EQ(std::string(text, end), std_text(v)) << std::hexfloat << v;
    double back = 0;
    const NumberParse parse = parse_number(text, end, back);
    ASSERT_EQ(parse.status, NumberRead::ok) << std::string(text, end);
    // The reader has to use up the whole text; a number cut short could still report ok.
    ASSERT_EQ(parse.end, end);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v))
        << std::string(text, end);
  }
}

// Every digit count against std::to_chars: the shortest digits rounded, and the values whose
// rounding needs their exact digits (16 and 17 digits, ties).
TEST(NumberText, DigitsAsStdToChars) {
  const auto check = [](double v, int digits) {
    // A failed ASSERT leaves only the lambda, so the loops go on with the next digit count or
    // value.
    ASSERT_EQ(number_text(v, digits), std_text(v, digits)) << std::hexfloat << v << " " << digits;
  };
  for (const double v : edge_values()) {
    for (int digits = 1; digits <= max_digits; ++digits) {
      check(v, digits);
    }
  }
  const std::vector<double> values = random_values();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The pool has over 400,000 values, so each gets a single digit count, taken in turn from 1 to
    // max_digits, and every 97th gets all of them.
    check(values[i], static_cast<int>(i % max_digits) + 1);
    if (i % 97 == 0) {
      for (int digits = 1; digits <= max_digits; ++digits) {
        check(values[i], digits);
      }
    }
  }
}

// The exact digits behind the integers and the rare roundings, over the whole range of double.
TEST(NumberText, ExactIntegersAsStdToCharsFixed) {
  std::mt19937_64 random(53);
  for (int e = 0; e <= 1023; ++e) {
    // 0x3ff0000000000000 is the bit pattern of 1.0; filling its 52 fraction bits at random gives a
    // value from 1 up to 2, which ldexp moves to between 2^e and 2^(e+1).
    for (const double v :
         {std::ldexp(1.0, e), std::ldexp(from_bits(0x3ff0000000000000 | (random() >> 12)), e)}) {
      // Written in full, the largest doubles have 309 digits, where a shortest text needs at most
      // 24 characters.
      char a[number_text_size * 8];
      char b[number_text_size * 8];
      const std::string exact(a, detail::write_exact_integer(a, std::floor(v)));
      // Fixed with precision 0 writes every digit of the integer's exact value and no point.
      ASSERT_EQ(
          exact,
          std::string(
              b, std::to_chars(b, b + sizeof b, std::floor(v), std::chars_format::fixed, 0).ptr));
    }
  }
}
#endif

// The digit emitter on every group of four digits in each place and on random numbers.
TEST(NumberText, SixteenDigitsAsPrintf) {
  std::mt19937 random(16);
  for (std::uint32_t i = 0; i < 40000; ++i) {
    const std::uint32_t group = i % 10000;
    // The first 10,000 rounds put each group and its complement to 9999 in all four places. Group
    // 12 gives high 129987 and low 99870012, so the text is "0012998799870012" and leading zeros
    // are tested as well. Later rounds draw both halves at random below 10^8.
    const std::uint32_t high = i < 10000 ? group * 10000 + (9999 - group) : random() % 100000000;
    const std::uint32_t low = i < 10000 ? (9999 - group) * 10000 + group : random() % 100000000;
    char expected[24];
    std::snprintf(expected, sizeof expected, "%08u%08u", high, low);
    char text[16];
    const std::uint64_t first = detail::eight_digits(high);
    const std::uint64_t last = detail::eight_digits(low);
    // eight_digits returns its characters packed in an integer, so it is the bytes in memory that
    // must read as text, not the integer's value.
    std::memcpy(text, &first, 8);
    std::memcpy(text + 8, &last, 8);
    ASSERT_EQ(std::string(text, 16), expected);
    detail::SixteenDigits(high, low).store(text);
    ASSERT_EQ(std::string(text, 16), expected);
  }
}

TEST(NumberText, DigitsAsPrintf) {
  for (const double v : {1.6191609804787046, 0.14812283539701052, 1e-7, 123456.0, 1e21, -0.0, 100.0,
                         0.5, 9.9999999, 1e-300, 0.125, 2.5, 0.35, 0.45, 1e23, 5e-324}) {
    for (int digits = 1; digits <= max_digits; ++digits) {
      EXPECT_EQ(number_text(v, digits), printf_g(v, digits)) << v << " " << digits;
    }
  }
  EXPECT_EQ(number_text(1.6191609804787046, 6), "1.61916");
  // Trailing zeros and a bare point are dropped, as %g does.
  EXPECT_EQ(number_text(8.0, 6), "8");
  EXPECT_EQ(number_text(2.5, 1), "2");     // a tie, to even
  EXPECT_EQ(number_text(0.35, 1), "0.3");  // 0.34999999999999997...
  EXPECT_EQ(number_text(0.45, 1), "0.5");  // 0.45000000000000001...
  EXPECT_EQ(number_text(0.1, 17), "0.10000000000000001");
  // Rounding carries through both nines into a new leading digit, so the exponent must rise with
  // it: 9.96 to two digits is 10.
  EXPECT_EQ(number_text(9.96, 2), "10");
  // A count beyond the supported digits does not bring out the double's exact expansion, as %.40g
  // would; the text stops at 17 digits.
  EXPECT_EQ(number_text(1.6191609804787046, 40), "1.6191609804787046");
}

TEST(NumberText, Words) {
  EXPECT_EQ(number_text(1e-7), "1e-07");
  EXPECT_EQ(number_text(1e16), "1e+16");
  EXPECT_EQ(number_text(1e-100), "1e-100");
  EXPECT_EQ(number_text(100.0), "100");
  EXPECT_EQ(number_text(-0.0), "-0");
  EXPECT_EQ(number_text(-0.0, 6), "-0");
  // Fixed notation takes 21 characters and "1.2345678901234568e+20" takes 22, so fixed is chosen.
  // It then shows the double's exact integer value, not the shortest digits filled up with zeros.
  EXPECT_EQ(number_text(123456789012345680000.0), "123456789012345683968");
  EXPECT_EQ(number_text(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(number_text(-std::numeric_limits<double>::quiet_NaN()), "-nan");
  EXPECT_EQ(number_text(-std::numeric_limits<double>::infinity(), 6), "-inf");
}

#if MELTREDOX_NUMBER_READ_STD && MELTREDOX_NUMBER_READ_FAST_FLOAT
// The Emscripten build reads with fast_float: the same ends, statuses and bits.
TEST(NumberText, FastFloatReadsAsFromChars) {
  // Compares status and end for any text, and bits only after ok. NaN needs no exception here,
  // since neither the pool nor the list of texts contains one.
  const auto same = [](const char* first, const char* last) {
    double x = 1;
    double y = 2;
    const NumberParse px = detail::parse_number_std(first, last, x);
    const NumberParse py = detail::parse_number_fast_float(first, last, y);
    ASSERT_EQ(px.status, py.status) << std::string(first, last);
    ASSERT_EQ(px.end, py.end) << std::string(first, last);
    if (px.status == NumberRead::ok) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y))
          << std::string(first, last);
    }
  };
  const std::vector<double> values = all_values();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Both the shortest text and a rounded one (DBL_MAX to 5 digits overflows in both).
    for (const int digits : {0, static_cast<int>(i % max_digits) + 1}) {
      char text[number_text_size];
      same(text, write_number(text, values[i], digits));
    }
  }
  for (const char* text : {"1e-400", "-1e-400", "1e400", "-1e999999999999", "0.5", "5e-324",
                           "2.4703282292062328e-324", ".5", "1.", "+1", "abc", "", "1e", "-",
                           "0.000000000000000000000000000000000000000000001e-300"}) {
    // The range ends before the terminating zero, so "" is an empty range.
    same(text, text + std::strlen(text));
  }
}
#endif

TEST(NumberText, ReadsUnderflowAsZeroAndRefusesOverflow) {
  const auto read = [](const char* text, double& value) {
    return parse_number(text, text + std::strlen(text), value).status;
  };
  // Starts at 1, so the first zero below has to be stored by the read.
  double value = 1;
  EXPECT_EQ(read("1e-400", value), NumberRead::ok);
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(std::signbit(value));
  EXPECT_EQ(read("-1e-400", value), NumberRead::ok);
  EXPECT_TRUE(std::signbit(value) && value == 0.0);
  // Neither the digits nor the exponent underflows alone: together they are 1e-324, less than half
  // of the smallest subnormal, 4.9e-324, and so round to 0.
  EXPECT_EQ(read("0.0001e-320", value), NumberRead::ok);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(read("1e400", value), NumberRead::out_of_range);
  // The exponent 305 alone is in range; with its digits the number is -1.2345e309, beyond the
  // largest double of about 1.8e308.
  EXPECT_EQ(read("-12345e305", value), NumberRead::out_of_range);
  EXPECT_EQ(read("x", value), NumberRead::invalid);
}

}  // namespace
}  // namespace meltredox::tables
