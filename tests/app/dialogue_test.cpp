#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/app/session.hpp"

namespace meltredox::console {
namespace {

using test::run_session;

constexpr std::string_view menu_prompt = " Please input number:\n";
constexpr std::string_view iron_split_opening =
    " \n Note: The variables should be input as follows: \n";
constexpr std::string_view nno_prompt = " Oxygen fugacity relative to NNO buffer\n";

// The output from the first menu prompt on.
std::string after_banner(const std::string& out) {
  return out.substr(out.find(menu_prompt));
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

bool ends_with(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(Menu, AsksAgainWithoutMessageUntilTheReplyIs1To3) {
  const test::Session s = run_session("4\n0\n-1\n/\n,\n\n\n2147483647\n2\n");
  std::string expected;
  for (int i = 0; i < 7; ++i) {
    expected += menu_prompt;  // empty lines are no reply: no prompt for them
  }
  // After the 2 the first line of mode 2's dialogue follows at once.
  expected += iron_split_opening;
  EXPECT_EQ(after_banner(s.out).substr(0, expected.size()), expected);
  EXPECT_NE(s.out.find(" Oxygen fugacity relative to FMQ buffer\n"), std::string::npos);
}

TEST(Menu, TheFirstValueOfTheLineSelects) {
  for (const char* reply : {"2 3\n", "2,3\n", "2/3\n", "  2\t3\r\n"}) {
    const test::Session s = run_session(reply);
    EXPECT_EQ(count(s.out, std::string(menu_prompt)), 1U) << reply;
    EXPECT_TRUE(ends_with(s.out, " Oxygen fugacity relative to FMQ buffer\n")) << reply;
  }
}

TEST(PressureCheck, RefusesOnlyPressuresAbove0AndBelow1Bar) {
  const struct {
    const char* pressure;
    bool accepted;
  } cases[] = {
      {"0", true},          {"-0.0", true},    {"-1", true},      {"0.001", true},
      {"1D-3", true},       {"-0.0005", true}, {"1000", true},    {"0.0005", false},
      {"0.0009999", false}, {"5e-324", false}, {"1e-300", false},
  };
  for (const auto& c : cases) {
    const test::Session s = run_session(std::string("1\n0\n") + c.pressure + "\n");
    if (c.accepted) {
      EXPECT_TRUE(ends_with(s.out, " pressure(kbar):\n temperature(K):\n")) << c.pressure;
    } else {
      // Back to the first header line, and the offset is asked again before the pressure.
      EXPECT_NE(s.out.find(" pressure(kbar):\n" + std::string(iron_split_opening)),
                std::string::npos)
          << c.pressure;
      EXPECT_TRUE(ends_with(s.out, nno_prompt)) << c.pressure;
      EXPECT_EQ(count(s.out, nno_prompt), 2U) << c.pressure;
    }
  }
}

TEST(ZeroCheck, RefusesZeroFe2O3OrFeOInMode3) {
  const std::string mode3_header =
      " \n Note: The variables should be input as follows: \n" + std::string(9, ' ') +
      "Pressure(kbar),Temperature(K),Total H2O (wt%) in the system,and "
      "(SiO2,TiO2,Al2O3,Fe2O3,FeO,MnO,MgO,Cao,Na2O,K2O) content (wt%) in melt:\n"
      " \n  Note: The content of Fe2O3 and FeO shouldn't be zero\n \n"
      " Input the variables one by one as follows:\n " +
      std::string(51, '-') + "\n";
  const struct {
    const char* replies;  // Fe2O3, then FeO when it is asked
    const char* last_prompt;
    const char* next;  // what follows the last reply
  } cases[] = {
      {"0\n", " Fe2O3:\n", nullptr},       {"-0.0\n", " Fe2O3:\n", nullptr},
      {"/\n", " Fe2O3:\n", nullptr},  // a lone slash leaves Fe2O3 at its 0.0 of the start
      {"0e5\n", " Fe2O3:\n", nullptr},     {"-1\n", " Fe2O3:\n", " FeO:\n"},
      {"1.6\n0\n", " FeO:\n", nullptr},    {"1.6\n-0\n", " FeO:\n", nullptr},
      {"1.6\n-1\n", " FeO:\n", " MnO:\n"},
  };
  for (const auto& c : cases) {
    const test::Session s = run_session(std::string("3\n1\n1473.15\n1\n50\n1.5\n15\n") + c.replies);
    // A refusal goes back at once to the whole header, its note included, and the pressure.
    const std::string expected =
        std::string(c.last_prompt) + (c.next ? c.next : mode3_header + " pressure(kbar):\n");
    EXPECT_TRUE(ends_with(s.out, expected)) << c.replies;
    EXPECT_EQ(count(s.out, mode3_header), c.next ? 1U : 2U) << c.replies;
  }
  // In a cycle refused at Fe2O3 the prompt for FeO is not written.
  EXPECT_EQ(count(run_session("3\n1\n1473.15\n1\n50\n1.5\n15\n0\n").out, " FeO:\n"), 0U);
}

// A melt for which the polymerisation solve meets a vanishing derivative at its first estimate
// (negative silica and alumina put the vertex of the Toop-Samis parabola at 1).
TEST(NewtonError, ErrLineComesBetweenTheLastReplyAndTheReport) {
  const test::Session s = run_session(
      "1\n0\n1\n1473.15\n0\n-3.1100308110502048\n0\n19.619999999999997\n1\n0\n10\n0\n0\n0\n0\n");
  const std::string report_opening = " P2O5:\n ERR\n \n \n \n " + std::string(71, '-') + "\n";
  EXPECT_NE(s.out.find(report_opening), std::string::npos);
  EXPECT_NE(s.out.find("\n      0.61                    0.39\n"), std::string::npos);
  EXPECT_EQ(count(s.out, " ERR\n"), 1U);
}

TEST(Report, ShowsWhatTheComputationLeftWithoutTests) {
  // All iron as 1e9 wt% FeO: both shares are too wide for their fields.
  const test::Session wide =
      run_session("1\n0\n1\n1473.15\n1\n50\n1.5\n15\n1e9\n0.2\n8\n11\n2.5\n0.5\n0.2\n");
  EXPECT_NE(wide.out.find("\n**********              **********\n"), std::string::npos);
  // No melt at all: the mole fractions are 0/0, and NaN flows into the report.
  const test::Session empty = run_session("1\n0\n1\n1473.15\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
  EXPECT_NE(empty.out.find("\n       NaN                     NaN\n"), std::string::npos);
}

// Melts outside the model's range are computed without a check: whatever the model leaves,
// finite or not, is printed, and the next cycle follows as usual.
TEST(Report, DegenerateMeltsArePrintedAndTheCycleGoesOn) {
  struct Case {
    const char* what;
    const char* replies;
    const char* value_line;
  };
  const Case cases[] = {
      {"no silica", "1\n0\n1\n1473.15\n1\n0\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       "\n      7.29                    2.71\n"},
      {"silica and no iron", "1\n0\n1\n1473.15\n0\n100\n0\n0\n0\n0\n0\n0\n0\n0\n0\n",
       "\n       NaN                     NaN\n"},
      {"zero temperature", "1\n0\n1\n0\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       "\n       NaN                     NaN\n"},
      {"zero temperature, mode 3", "3\n1\n0\n1\n50\n1.5\n15\n1.6\n8.4\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       "\n                             NaN         NaN\n"},
  };
  for (const Case& c : cases) {
    const test::Session s = run_session(c.replies);
    EXPECT_NE(s.out.find(c.value_line), std::string::npos) << c.what;
    EXPECT_TRUE(ends_with(s.out, " pressure(kbar):\n") || ends_with(s.out, std::string(nno_prompt)))
        << c.what;
    EXPECT_EQ(s.status, 1) << c.what;
    EXPECT_EQ(s.err, test::end_of_file_message) << c.what;
  }
}

}  // namespace
}  // namespace meltredox::console
