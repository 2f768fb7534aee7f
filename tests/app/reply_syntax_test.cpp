/*
 * Tests the two parsers that turn the text of one reply into a number, real or 32-bit integer.
 * Each returns a status with its value: a value, null for a repeat count with nothing after it,
 * malformed, or out of range. Besides fixed tables, the real parser is compared with
 * std::from_chars on many random replies. Skipping lines and cutting at separators is not the
 * parsers' work, so they get single replies here.
 */
#include "app/reply_syntax.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace meltredox::console {
namespace {

TEST(RealReply, ReadsEveryFormOfADecimalNumber) {
  const struct {
    const char* reply;
    double value;
  } cases[] = {
      {"5", 5.0},
      {"-0.25", -0.25},
      {"1.5E3", 1500.0},
      {"2D-1", 0.2},
      {"2d-1", 0.2},
      {"1e5", 1e5},
      {"1E+5", 1e5},
      {"+5", 5.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"-.5", -0.5},
      {"+.5e1", 5.0},
      {"1.e2", 100.0},
      {"007", 7.0},
      {"1473.15", 1473.15},
      {"3*2.5", 2.5},
      {"1*-4", -4.0},
      {"12*1D1", 10.0},
      {"0e99999", 0.0},
      // Correctly rounded, however many digits.
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
      {"9007199254740993", 9007199254740992.0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
      {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
  };
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one.
  // 2.4703282292062328e-324 is just over half the smallest subnormal and rounds up to it; the same
  // number ending in 7 is just under and reads as zero in the underflow test.
  for (const auto& c : cases) {
    const RealReply r = parse_real_reply(c.reply);
    EXPECT_EQ(r.status, ReplyStatus::value) << c.reply;
    EXPECT_EQ(r.value, c.value) << c.reply;
  }
}

// Short replies skip from_chars for one exact multiplication or division; every reply must still
// read as from_chars reads it, bit for bit, on both sides of the limits of that shortcut.
TEST(RealReply, ReadsAsFromCharsDoes) {
  // The fixed seed gives the same replies on every run.
  std::mt19937_64 random(20050583);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto digits = [&](int n) {
    std::string d;
    for (int i = 0; i < n; ++i) {
      d += static_cast<char>('0' + pick(10));
    }
    return d;
  };
  // Values at the edges of exact arithmetic: integers are exact in a double up to 2^53, powers of
  // ten up to 1e22, and 9999999999999999999 still fits 64 bits where one more digit does not.
  std::vector<std::string> replies = {"9007199254740992",
                                      "9007199254740993",
                                      "1e22",
                                      "1e23",
                                      "4.35e22",
                                      "123456789012345678e-5",
                                      "0.1e-22",
                                      "1e-23",
                                      "9999999999999999999",
                                      "99999999999999999999.5e-1"};
  for (int i = 0; i < 200000; ++i) {
    std::string r = pick(3) == 0 ? "-" : "";
    r += digits(pick(12));
    if (pick(2) == 0) {
      r += '.';
      r += digits(pick(12));
    }
    // At least one digit is needed for a number: "-." becomes "-.7". This has to come before the
    // exponent is added, whose digits would hide that the number itself has none.
    if (r.find_first_of("0123456789") == std::string::npos) {
      r += "7";
    }
    if (pick(2) == 0) {
      r += "EeDd"[pick(4)];
      r += pick(2) == 0 ? "-" : "";
      r += std::to_string(pick(30));
    }
    replies.push_back(r);
  }
  for (const std::string& reply : replies) {
    std::string normal = reply;
    for (char& c : normal) {
      // std::from_chars does not know D as an exponent letter and would stop there, reading "2D3"
      // as 2. It takes no leading plus either, and the replies above have none.
      c = (c == 'D' || c == 'd') ? 'e' : c;
    }
    double expected = 0.0;
    std::from_chars(normal.data(), normal.data() + normal.size(), expected);
    const RealReply r = parse_real_reply(reply);
    ASSERT_EQ(r.status, ReplyStatus::value) << reply;
    // Bits are compared because == takes -0.0 and 0.0 as equal, and "-0" is among the replies that
    // can be drawn.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(r.value), std::bit_cast<std::uint64_t>(expected))
        << reply;
  }
}

TEST(RealReply, UnderflowReadsAsZeroOfItsSign) {
  // Too small a number is a value, not an error. std::from_chars reports underflow and overflow
  // with the same error code, so the parser must tell them apart, even when the exponent itself
  // does not fit 64 bits.
  for (const char* reply :
       {"1e-400", "2.4703282292062327e-324", "1e-99999999999999999999", "0.00001e-320", "1D-400"}) {
    const RealReply r = parse_real_reply(reply);
    EXPECT_EQ(r.status, ReplyStatus::value) << reply;
    EXPECT_EQ(r.value, 0.0) << reply;
    EXPECT_FALSE(std::signbit(r.value)) << reply;
  }
  const RealReply negative = parse_real_reply("-1e-400");
  EXPECT_EQ(negative.status, ReplyStatus::value);
  EXPECT_TRUE(negative.value == 0.0 && std::signbit(negative.value));
}

TEST(RealReply, NumbersBeyondTheDoublesAreOutOfRange) {
  // The exponent alone does not decide: 100000e307 is 1e312. 1.7976931348623159e308 lies beyond
  // the point where rounding would still give the largest double.
  for (const char* reply : {"1e400", "-1e400", "1.7976931348623159e308", "1e99999999999999999999",
                            "100000e307", "2*1D309"}) {
    EXPECT_EQ(parse_real_reply(reply).status, ReplyStatus::out_of_range) << reply;
  }
}

TEST(RealReply, RepeatCountWithoutValueIsNull) {
  EXPECT_EQ(parse_real_reply("3*").status, ReplyStatus::null);
  EXPECT_EQ(parse_real_reply("1*").status, ReplyStatus::null);
}

TEST(RealReply, RefusesWhatIsNoNumber) {
  // A repeat count is an unsigned whole number from 1 to 2147483647. The whole reply must be used
  // up, so "5x" is not 5, and "nan" and "inf" are refused although std::from_chars accepts them.
  // An empty reply is malformed, not null.
  for (const char* reply :
       {"*5",    "2**3", "0*5",   "00*5", "-3*2", "+3*2", "1.5*2", "2147483648*1", "3**",
        "1e",    "e5",   "--1",   "+",    "-",    ".",    "-.",    "1e+",          "1.5.2",
        "1e5.5", "1-2",  "5*3*2", "abc",  "nan",  "NaN",  "inf",   "-inf",         "infinity",
        "0x10",  "1,5",  "1 5",   "5x",   "1E5D", ""}) {
    EXPECT_EQ(parse_real_reply(reply).status, ReplyStatus::malformed) << '"' << reply << '"';
  }
}

TEST(IntegerReply, ReadsSignedDecimalIntegers) {
  const struct {
    const char* reply;
    std::int32_t value;
  } cases[] = {
      {"3", 3},
      {"-2", -2},
      {"+1", 1},
      {"0", 0},
      {"-0", 0},
      {"0002", 2},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2*3", 3},
      {"5*-1", -1},
  };
  // The smallest integer has no positive counterpart in 32 bits, so it cannot be read as
  // 2147483648 and then negated in that type.
  for (const auto& c : cases) {
    const IntegerReply r = parse_integer_reply(c.reply);
    EXPECT_EQ(r.status, ReplyStatus::value) << c.reply;
    EXPECT_EQ(r.value, c.value) << c.reply;
  }
  EXPECT_EQ(parse_integer_reply("2*").status, ReplyStatus::null);
}

TEST(IntegerReply, RefusesFractionsExponentsAndOverflow) {
  // Even 1.0 and 1e2 are refused, though their values are whole: the form decides.
  for (const char* reply :
       {"1.0", "1.", ".5", "1e2", "2D0", "abc", "*1", "0*1", "+", "-", "--1", "1-", "2**3", ""}) {
    EXPECT_EQ(parse_integer_reply(reply).status, ReplyStatus::malformed) << '"' << reply << '"';
  }
  // A well-formed integer that does not fit is told apart from a malformed one. The first two are
  // one step past either end; the last exceeds 64 bits as well.
  for (const char* reply : {"2147483648", "-2147483649", "99999999999999999999"}) {
    EXPECT_EQ(parse_integer_reply(reply).status, ReplyStatus::out_of_range) << reply;
  }
}

}  // namespace
}  // namespace meltredox::console
