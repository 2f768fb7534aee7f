// The console with a person at a terminal: notes on standard error, another try after a reply
// that cannot be read, and the end of the input at the first prompt of a cycle as the way out.
// Standard output must stay what the same session gives from a file, prompts asked again aside.

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/memory_stream.hpp"
#include "app/run_program.hpp"
#include "tests/app/session.hpp"

namespace meltredox::console {
namespace {

using test::run_session;
using test::Session;

Session at_terminal(std::string_view input, std::size_t chunk = 65536) {
  return run_session(input, chunk, RunOptions{.terminal = true});
}

constexpr std::string_view goodbye = "meltredox: end of input: goodbye\n";
constexpr std::string_view mode1_report_values = "      1.62                    8.38\n";

// The worked basalt after the menu number and the offset: pressure, temperature, H2O, oxides.
const std::string worked_melt = "1\n1473.15\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n";

std::string golden(const std::string& name) {
  std::ifstream file(std::string(MELTREDOX_GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The last line written: the prompt whose reply was being read when the input ended.
std::string last_line(const std::string& out) {
  return out.substr(out.rfind('\n', out.size() - 2) + 1);
}

TEST(Terminal, AnUnreadableReplyIsExplainedAndItsPromptAskedAgain) {
  const struct {
    std::string before;  // the replies up to the prompt that gets the bad one
    std::string bad;     // a whole line
    std::string after;   // the replies that complete the cycle
    std::string note;
  } cases[] = {
      {"", "x\n", "1\n0\n" + worked_melt,
       "\"x\" is not a whole number: type the number of a calculation (1, 2 or 3)"},
      {"", "1.5\n", "1\n0\n" + worked_melt,
       "\"1.5\" is not a whole number: type the number of a calculation (1, 2 or 3)"},
      {"", "99999999999\n", "1\n0\n" + worked_melt,
       "\"99999999999\" is too large to be read: type the number of a calculation (1, 2 or 3)"},
      {"1\n", "abc\n", "0\n" + worked_melt,
       "\"abc\" is not a number: type the oxygen fugacity relative to NNO in log10 units"},
      {"1\n0\n", "1e400\n", worked_melt,
       "\"1e400\" is too large to be read: type the pressure in kbar"},
      {"1\n0\n1\n", "147o\n", worked_melt.substr(2),
       "\"147o\" is not a number: type the temperature in K"},
      // Ctrl-L typed out of habit.
      {"1\n0\n1\n1473.15\n", "\f\n", worked_melt.substr(10),
       "\"\\x0C\" is not a number: type the total H2O content in wt%"},
      // The rest of a refused line is skipped: its second value is no reply to the next prompt.
      {"1\n0\n1\n1473.15\n1\n", std::string(5000, '5') + " 9\n", worked_melt.substr(12),
       "a reply longer than 4096 characters, \"5555555555555555555555555555555555555555...\": "
       "type the SiO2 content in wt%"},
      {"1\n0\n1\n1473.15\n1\n50\n", "1.5.\n", worked_melt.substr(15),
       "\"1.5.\" is not a number: type the TiO2 content in wt%"},
      {"2\n0.656569\n1\n1473.15\n1\n50\n1.5\n15\n", "ten\n", worked_melt.substr(22),
       "\"ten\" is not a number: type the total FeO content in wt%"},
      {"3\n1\n1473.15\n1\n50\n1.5\n15\n", "1.6x\n", "1.6\n8.4\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       "\"1.6x\" is not a number: type the Fe2O3 content in wt%"},
  };
  for (const auto& c : cases) {
    // The same session without the bad line, from a file: the values typed around it are kept.
    const Session clean = run_session(c.before + c.after);
    const std::string prompt = last_line(run_session(c.before).out);
    const std::size_t at = run_session(c.before).out.size();
    const std::string expected = clean.out.substr(0, at) + prompt + clean.out.substr(at);
    for (const std::size_t chunk : {std::size_t{65536}, std::size_t{1}}) {
      const Session s = at_terminal(c.before + c.bad + c.after, chunk);
      EXPECT_EQ(s.out, expected) << c.note;
      EXPECT_EQ(s.err, "meltredox: " + c.note + "\n" + std::string(goodbye));
      EXPECT_EQ(s.status, exit_status::session_closed) << c.note;
    }
  }
  // However many tries it takes.
  const Session three = at_terminal("1\n0\n1\nx\ny\nz\n" + worked_melt.substr(2));
  EXPECT_NE(
      three.out.find(" temperature(K):\n temperature(K):\n temperature(K):\n temperature(K):\n"
                     " total H2O (wt%) in the system:\n"),
      std::string::npos);
  EXPECT_NE(three.out.find(mode1_report_values), std::string::npos);
}

TEST(Terminal, ARefusedValueSaysWhyTheMeltIsAskedAgain) {
  constexpr std::string_view again = ": the melt is asked again from its first value\n";
  const struct {
    std::string input;
    std::string note;
  } cases[] = {
      {"1\n0\n0.0005\n", "pressure 0.0005 kbar is below 0.001 kbar"},
      {"2\n0\n9.999e-4\n", "pressure 0.0009999 kbar is below 0.001 kbar"},
      {"1\n0\n5e-324\n", "pressure 5e-324 kbar is below 0.001 kbar"},
      {"3\n1\n1473.15\n1\n50\n1.5\n15\n0\n",
       "the Fe2O3 content is zero, and mode 3 needs Fe2O3 and FeO other than zero"},
      {"3\n1\n1473.15\n1\n50\n1.5\n15\n-0.0\n",
       "the Fe2O3 content is zero, and mode 3 needs Fe2O3 and FeO other than zero"},
      // A lone slash keeps the 0.0 of the start, which the check refuses as well.
      {"3\n1\n1473.15\n1\n50\n1.5\n15\n/\n",
       "the Fe2O3 content is zero, and mode 3 needs Fe2O3 and FeO other than zero"},
      {"3\n1\n1473.15\n1\n50\n1.5\n15\n1.6\n0\n",
       "the FeO content is zero, and mode 3 needs Fe2O3 and FeO other than zero"},
  };
  for (const auto& c : cases) {
    const Session s = at_terminal(c.input);
    EXPECT_EQ(s.out, run_session(c.input).out) << c.note;
    // The input ends at the first prompt of the cycle begun again.
    EXPECT_EQ(s.err, "meltredox: " + c.note + std::string(again) + std::string(goodbye));
    EXPECT_EQ(s.status, exit_status::session_closed);
  }
}

TEST(Terminal, AnUnlikelyValueIsWarnedAboutAndUsedAsTyped) {
  constexpr std::string_view used = "; the value is used as typed\n";
  const struct {
    std::string input;  // a whole mode-1 or mode-3 cycle
    std::string warning;
  } cases[] = {
      {"1\n0\n1\n1050\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       "temperature 1050 K is below 1073.15 K (800 \u00B0C): did you type \u00B0C? 1050 \u00B0C is "
       "1323.15 K"},
      {"1\n0\n1\n1073.1\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       "temperature 1073.1 K is below 1073.15 K (800 \u00B0C): did you type \u00B0C? 1073.1 "
       "\u00B0C "
       "is 1346.25 K"},
      {"1\n0\n1\n-300\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       "temperature -300 K is below 1073.15 K (800 \u00B0C): did you type \u00B0C?"},
      {"1\n0\n1\n1473.15\n-4\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       "total H2O content -4 wt% is negative"},
      {"1\n0\n1\n1473.15\n1\n605\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       "SiO2 content 605 wt% is above 100 wt%"},
      {"1\n0\n1\n1473.15\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n-1e-300\n",
       "P2O5 content -1e-300 wt% is negative"},
      {"3\n1\n1473.15\n1\n50\n1.5\n15\n100.5\n8.4\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       "Fe2O3 content 100.5 wt% is above 100 wt%"},
      // Plausible values, and values of no such kind, pass without a word.
      {"1\n0\n1\n1073.15\n100\n0\n-0\n100\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n", ""},
      {"2\n-30\n-5\n1e6\n0\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n", ""},
  };
  for (const auto& c : cases) {
    const Session s = at_terminal(c.input);
    EXPECT_EQ(s.out, run_session(c.input).out) << c.warning;
    const std::string note =
        c.warning.empty() ? "" : "meltredox: warning: " + c.warning + std::string(used);
    EXPECT_EQ(s.err, note + std::string(goodbye));
  }
  // A value kept by a slash was warned about when it was typed.
  const Session kept = at_terminal(
      "1\n0\n1\n1050\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/"
      "\n/"
      "\n/\n/\n/\n");
  EXPECT_EQ(kept.err.find("warning"), kept.err.rfind("warning"));
  // A value refused by its check is explained, not warned about.
  EXPECT_EQ(at_terminal("1\n0\n0.0005\n").err.find("warning"), std::string::npos);
}

TEST(Terminal, TheEndOfInputAtTheFirstPromptOfACycleClosesTheSession) {
  const struct {
    std::string input;
    int status;
    std::string err;
  } cases[] = {
      // At the menu, at the first prompt of each mode, after a report, after a refusal.
      {"", exit_status::session_closed, std::string(goodbye)},
      {"4\n", exit_status::session_closed, std::string(goodbye)},
      {"1\n", exit_status::session_closed, std::string(goodbye)},
      {"2\n", exit_status::session_closed, std::string(goodbye)},
      {"3\n", exit_status::session_closed, std::string(goodbye)},
      {"1\n0\n" + worked_melt, exit_status::session_closed, std::string(goodbye)},
      {"3\n1\n1473.15\n1\n50\n1.5\n15\n1.6\n8.4\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
       exit_status::session_closed, std::string(goodbye)},
      // Anywhere else something typed would be lost: the stop of a file.
      {"1\n0\n", exit_status::end_of_input, std::string(test::end_of_file_message)},
      {"3\n1\n1473.15\n1\n50\n1.5\n15\n1.6\n", exit_status::end_of_input,
       std::string(test::end_of_file_message)},
      // Ctrl-D after a value on a line of its own: the value is read, the next prompt waits.
      {"1\n0\n1\n1473", exit_status::end_of_input, std::string(test::end_of_file_message)},
      {"1\n0\n1\n1473.15 ,", exit_status::end_of_input, std::string(test::end_of_file_message)},
  };
  for (const auto& c : cases) {
    const Session s = at_terminal(c.input);
    EXPECT_EQ(s.status, c.status) << c.input;
    EXPECT_EQ(s.err, c.err) << c.input;
    EXPECT_EQ(s.out, run_session(c.input).out) << c.input;
  }
}

TEST(Terminal, ANoteComesAfterTheOutputItIsAbout) {
  std::string log;
  MemorySource in("1\n0\n1\n147o\n1473.15\n-4\n");
  test::SharedLog out(log, '\x01');
  test::SharedLog err(log, '\x02');
  EXPECT_EQ(run_program(in, out, err, RunOptions{.terminal = true}), exit_status::end_of_input);
  EXPECT_NE(log.find(" temperature(K):\n"
                     "\x02meltredox: \"147o\" is not a number: type the temperature in K\n"
                     "\x01 temperature(K):\n"),
            std::string::npos);
  EXPECT_NE(log.find(" total H2O (wt%) in the system:\n"
                     "\x02meltredox: warning: total H2O content -4 wt% is negative; the value is "
                     "used as typed\n\x01 SiO2:\n"),
            std::string::npos);
}

TEST(Terminal, TheTranscriptsAreTheSameAtATerminal) {
  for (const char* mode : {"mode1", "mode2", "mode3"}) {
    const Session s = at_terminal(golden(std::string(mode) + ".in"));
    EXPECT_EQ(s.out, golden(std::string(mode) + ".out")) << mode;
    EXPECT_EQ(s.status, exit_status::session_closed) << mode;
    EXPECT_TRUE(s.err.ends_with(goodbye)) << mode;
  }
}

}  // namespace
}  // namespace meltredox::console
