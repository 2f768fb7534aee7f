// Whole sessions of input a file or a careless paste can bring: every one ends in a transcript,
// the syntax-error stop or the end-of-file stop, and the same way however the bytes arrive.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/app/session.hpp"

namespace meltredox::console {
namespace {

using test::run_session;
using test::Session;
using namespace std::string_view_literals;

const std::string mode1_melt = "1\n0\n1\n1473.15\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n";
constexpr std::string_view mode1_report_values = "      1.62                    8.38\n";

std::string golden(const std::string& name) {
  std::ifstream file(std::string(MELTREDOX_GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string with_crlf(std::string_view lf) {
  std::string crlf;
  for (const char c : lf) {
    crlf += c == '\n' ? "\r\n" : std::string(1, c);
  }
  return crlf;
}

std::string syntax_error(int line, std::string_view quoted, std::string_view complaint) {
  return "meltredox: input syntax error on line " + std::to_string(line) + ": \"" +
         std::string(quoted) + "\" " + std::string(complaint) + "\n";
}

// Every session is run whole and byte by byte: the outcome must not depend on how reads cut it.
Session run_both_ways(std::string_view input) {
  const Session whole = run_session(input);
  const Session bytes = run_session(input, 1);
  EXPECT_EQ(bytes.status, whole.status);
  EXPECT_EQ(bytes.out, whole.out);
  EXPECT_EQ(bytes.err, whole.err);
  return whole;
}

TEST(BadInput, WindowsLineEndsAndAMissingLastLineEndGiveTheSameTranscript) {
  for (const char* mode : {"mode1", "mode2", "mode3"}) {
    const std::string input = golden(std::string(mode) + ".in");
    const std::string expected = golden(std::string(mode) + ".out");
    std::string crlf = with_crlf(input);
    crlf.resize(crlf.size() - 2);  // the last reply ends the file without a line end
    const Session s = run_both_ways(crlf);
    EXPECT_EQ(s.out, expected) << mode;
    EXPECT_EQ(s.err, test::end_of_file_message) << mode;
  }
  // A value on the last line, without a line end, is still read and computed.
  std::string unterminated = mode1_melt;
  unterminated.pop_back();
  EXPECT_NE(run_both_ways(unterminated).out.find(mode1_report_values), std::string::npos);
}

TEST(BadInput, BytesThatAreNoNumberStopWithTheReplyShownSafely) {
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {std::string("\0\n", 2), syntax_error(1, "\\x00", "is not a whole number")},
      {std::string("1\0\n", 3), syntax_error(1, "1\\x00", "is not a whole number")},
      {std::string("1\n0\n1\n\0", 7), syntax_error(4, "\\x00", "is not a number")},
      {"1\n\xC3\x28\n", syntax_error(2, "\\xC3(", "is not a number")},
      {"1\n\xEF\xBB\xBF"
       "0\n",
       syntax_error(2, "\\xEF\\xBB\\xBF0", "is not a number")},
      {"\xFF\xFE"
       "1\n",
       syntax_error(1, "\\xFF\\xFE1", "is not a whole number")},
      {"1\n0\r\n1\r\n\x1A\r\n", syntax_error(4, "\\x1A", "is not a number")},
      {"1\n\v0\n", syntax_error(2, "\\x0B0", "is not a number")},
  };
  for (const auto& c : cases) {
    const Session s = run_both_ways(c.input);
    EXPECT_EQ(s.status, exit_status::input_syntax_error) << c.message;
    EXPECT_EQ(s.err, c.message);
  }
}

TEST(BadInput, MalformedNumbersInTheDialogueStopBeforeAnythingIsComputed) {
  for (const char* reply : {"+", "-", "*5", "2**3", "1e", "e5", "--1", ".", "1e+", "0*5", "nan",
                            "inf", "1.5.2", "0x1p3"}) {
    const Session s = run_both_ways("1\n0\n1\n" + std::string(reply) + "\n");
    EXPECT_EQ(s.status, exit_status::input_syntax_error) << reply;
    EXPECT_EQ(s.err, syntax_error(4, reply, "is not a number"));
    EXPECT_TRUE(s.out.ends_with(" temperature(K):\n")) << reply;
  }
}

TEST(BadInput, NumbersAtTheEdgesOfTheirTypes) {
  // The menu number is a 32-bit integer: its extremes are numbers other than 1, 2 and 3.
  const Session extremes = run_both_ways("2147483647\n-2147483648\n-0\n+2\n");
  EXPECT_EQ(extremes.status, exit_status::end_of_input);
  EXPECT_TRUE(extremes.out.ends_with(" Oxygen fugacity relative to FMQ buffer\n"));
  for (const char* beyond : {"2147483648", "-2147483649"}) {
    EXPECT_EQ(run_both_ways(std::string(beyond) + "\n").err,
              syntax_error(1, beyond, "is too large to be read"));
  }
  for (const char* beyond : {"1e400", "-1e400", "1.7976931348623159e308"}) {
    EXPECT_EQ(run_both_ways("1\n" + std::string(beyond) + "\n").err,
              syntax_error(2, beyond, "is too large to be read"));
  }

  // The largest doubles and the smallest subnormal are read and computed; what they do to the
  // model reaches the report as numbers, asterisks, NaN or Infinity, never a stop.
  for (const char* extreme : {"1.7976931348623157e308", "-1.7976931348623157e308",
                              "4.9406564584124654e-324", "1e-400", "-0"}) {
    for (int row = 1; row <= 14; ++row) {
      std::string input = "1\n";
      for (int r = 1; r <= 14; ++r) {
        input += (r == row ? std::string(extreme) : r == 2 ? "1" : "5") + "\n";
      }
      const Session s = run_session(input);
      EXPECT_EQ(s.status, exit_status::end_of_input) << extreme << " in row " << row;
      EXPECT_EQ(s.err, test::end_of_file_message);
    }
  }
}

TEST(BadInput, RepeatCountsWithoutValueKeepTheTarget) {
  // "1*" is one null value: the menu asks again, and a dialogue field keeps what it had.
  const Session menu = run_both_ways("1*\n3*\n1\n");
  EXPECT_EQ(menu.status, exit_status::end_of_input);
  EXPECT_TRUE(menu.out.ends_with(" Oxygen fugacity relative to NNO buffer\n"));
  std::string kept = mode1_melt;
  kept += "1*\n1*\n1*\n1*\n1*\n1*\n1*\n1*\n1*\n1*\n1*\n1*\n1*\n1*\n";
  const Session second = run_both_ways(kept);
  const std::size_t first = second.out.find(mode1_report_values);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(second.out.find(mode1_report_values, first + 1), std::string::npos);
}

// A small fuzzer that runs in every build, sanitizers included: random replies built from the
// characters that matter, and plain random bytes.
TEST(BadInput, RandomInputEndsInADefinedStop) {
  std::mt19937_64 random(5831);
  constexpr std::string_view alphabet = "0123456789.+-eEdD*,/ \t\r\n\n\n\0\xC3\xFFx"sv;
  const std::string banner = run_session("").out;
  for (int i = 0; i < 3000; ++i) {
    std::string input = "123"[random() % 3] + std::string("\n");
    const std::size_t size = random() % 400;
    for (std::size_t j = 0; j < size; ++j) {
      input += i % 4 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    }
    const Session whole = run_session(input, 65536, RunOptions{4});
    const Session pieces = run_session(input, 1 + i % 5, RunOptions{4});
    ASSERT_EQ(pieces.out, whole.out) << i;
    ASSERT_EQ(pieces.err, whole.err) << i;
    ASSERT_TRUE(whole.out.starts_with(banner)) << i;
    switch (whole.status) {
      case exit_status::cycle_limit_reached:
        ASSERT_EQ(whole.err, "") << i;
        break;
      case exit_status::end_of_input:
        ASSERT_EQ(whole.err, test::end_of_file_message) << i;
        break;
      case exit_status::input_syntax_error:
        ASSERT_TRUE(whole.err.starts_with("meltredox: input syntax error on line ")) << i;
        break;
      default:
        FAIL() << "status " << whole.status << " for input " << i;
    }
  }
}

}  // namespace
}  // namespace meltredox::console
