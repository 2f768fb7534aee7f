#include "tables/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tables/number_text_detail.hpp"

namespace meltredox::tables {
namespace {

// printf's %.Ng, the reference for a digit count.
std::string printf_g(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

std::vector<double> edge_values() {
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
                                1.6191609804787046,
                                0.14812283539701052,
                                -7.692016397512896,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::epsilon()};
  for (int e = -30; e <= 30; ++e) {
    values.push_back(std::pow(10.0, e));
    values.push_back(1.25 * std::pow(10.0, e));
    values.push_back(-9.87654321 * std::pow(10.0, e));
  }
  std::mt19937_64 random(20251101);
  for (int i = 0; i < 200000; ++i) {
    double v;
    const std::uint64_t bits = random();
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) {
      values.push_back(v);
    }
    values.push_back(std::uniform_real_distribution<double>(-200.0, 200.0)(random));
  }
  return values;
}

TEST(NumberText, ShortestTextIsStdToCharsAndReadsBack) {
  for (const double v : edge_values()) {
    char text[number_text_size];
    char* end = write_number(text, v);
    double back = 0;
    const NumberParse parse = parse_number(text, end, back);
    ASSERT_EQ(parse.status, NumberRead::ok) << std::string(text, end);
    ASSERT_EQ(parse.end, end);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v))
        << std::string(text, end);
  }
  EXPECT_EQ(number_text(1e-7), "1e-07");
  EXPECT_EQ(number_text(1e16), "1e+16");
  EXPECT_EQ(number_text(100.0), "100");
  EXPECT_EQ(number_text(-0.0), "-0");
  EXPECT_EQ(number_text(1.6191609804787046), "1.6191609804787046");
  EXPECT_EQ(number_text(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(number_text(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(NumberText, DigitsAsPrintf) {
  for (const double v : {1.6191609804787046, 0.14812283539701052, 1e-7, 123456.0, 1e21, -0.0, 100.0,
                         0.5, 9.9999999, 1e-300}) {
    for (int digits = 1; digits <= max_digits; ++digits) {
      EXPECT_EQ(number_text(v, digits), printf_g(v, digits)) << v << " " << digits;
    }
  }
  EXPECT_EQ(number_text(1.6191609804787046, 6), "1.61916");
  EXPECT_EQ(number_text(8.0, 6), "8");
}

#if MELTREDOX_NUMBER_TEXT_STD && MELTREDOX_NUMBER_TEXT_DRAGONBOX
TEST(NumberText, DragonboxDigitsLaidOutAsStdToChars) {
  for (const double v : edge_values()) {
    char a[number_text_size];
    char b[number_text_size];
    ASSERT_EQ(std::string(a, detail::write_number_std(a, v, 0)),
              std::string(b, detail::write_number_dragonbox(b, v, 0)));
  }
}
#endif

#if MELTREDOX_NUMBER_TEXT_STD && MELTREDOX_NUMBER_TEXT_FMT
// The emscripten build writes with fmt and reads with fast_float: the same text, the same bits.
TEST(NumberText, FmtAndFastFloatGiveTheSameTextAndBits) {
  const std::vector<double> values = edge_values();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    for (const int digits : {0, static_cast<int>(i % 17) + 1}) {
      char a[number_text_size];
      char b[number_text_size];
      const std::string std_text(a, detail::write_number_std(a, v, digits));
      const std::string fmt_text(b, detail::write_number_fmt(b, v, digits));
      ASSERT_EQ(std_text, fmt_text) << digits;
      double x = 1;
      double y = 2;
      const NumberParse px = detail::parse_number_std(a, a + std_text.size(), x);
      const NumberParse py = detail::parse_number_fmt(a, a + std_text.size(), y);
      ASSERT_EQ(px.status, py.status);
      ASSERT_EQ(px.end, py.end);
      if (px.status == NumberRead::ok) {  // DBL_MAX to 5 digits overflows in both
        ASSERT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)) << std_text;
      }
    }
  }
  for (const char* text : {"1e-400", "-1e-400", "1e400", "-1e999999999999", "0.5", "5e-324",
                           "2.4703282292062328e-324", ".5", "1.", "+1", "abc", "", "1e", "-",
                           "0.000000000000000000000000000000000000000000001e-300"}) {
    const char* end = text + std::strlen(text);
    double x = 7;
    double y = 7;
    const NumberParse px = detail::parse_number_std(text, end, x);
    const NumberParse py = detail::parse_number_fmt(text, end, y);
    EXPECT_EQ(px.status, py.status) << text;
    EXPECT_EQ(px.end, py.end) << text;
    if (px.status == NumberRead::ok) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)) << text;
    }
  }
}
#endif

TEST(NumberText, ReadsUnderflowAsZeroAndRefusesOverflow) {
  const auto read = [](const char* text, double& value) {
    return parse_number(text, text + std::strlen(text), value).status;
  };
  double value = 1;
  EXPECT_EQ(read("1e-400", value), NumberRead::ok);
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(std::signbit(value));
  EXPECT_EQ(read("-1e-400", value), NumberRead::ok);
  EXPECT_TRUE(std::signbit(value) && value == 0.0);
  EXPECT_EQ(read("0.0001e-320", value), NumberRead::ok);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(read("1e400", value), NumberRead::out_of_range);
  EXPECT_EQ(read("-12345e305", value), NumberRead::out_of_range);
  EXPECT_EQ(read("x", value), NumberRead::invalid);
}

}  // namespace
}  // namespace meltredox::tables
