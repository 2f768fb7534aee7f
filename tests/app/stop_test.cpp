/*
 * Runs the whole calculator in-process on scripted replies and checks, for the ways a run can end,
 * the exit status, the text on standard error and what reached standard output before the stop.
 * Most tests go through run_session, which keeps the two streams apart. Those that need a failing
 * source or sink, or the order of writes across both streams, call run_program themselves. The
 * terminal option stays off throughout, so an unreadable reply ends the run instead of being asked
 * again.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "app/memory_stream.hpp"
#include "app/run_program.hpp"
#include "tests/app/session.hpp"

namespace meltredox::console {
namespace {

using test::run_session;

constexpr std::string_view menu_prompt = " Please input number:\n";
// One whole cycle: the menu number, the offset, pressure, temperature and H2O, then ten oxides.
// The menu is not shown again after a report, so replies appended to this begin with the next
// offset.
const std::string worked_example_mode1 =
    "1\n0\n1\n1473.15\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n";

// With no input the run stops at its first read, which leaves just the text written before any
// reply.
std::string banner_and_prompt() {
  return run_session("").out;
}

TEST(Stop, EndOfInputStopsWithStatus1AfterTheWholeOutput) {
  const test::Session s = run_session(worked_example_mode1);
  EXPECT_EQ(s.status, exit_status::end_of_input);
  EXPECT_EQ(s.err, test::end_of_file_message);
  // The report, the next header and its first prompt are all out before the stop.
  const std::string last_lines =
      "      1.62                    8.38\n " + std::string(71, '-') +
      "\n \n Note: The variables should be input as follows: \n" + std::string(10, ' ') +
      "Pressure(kbar),Temperature(K),Total H2O (wt%) in the system,and "
      "(SiO2,TiO2,Al2O3,FeOtotal,MnO,MgO,Cao,Na2O,K2O) content (wt%) in melt:\n"
      " \n \n Input the variables one by one as follows:\n " +
      std::string(51, '-') + "\n Oxygen fugacity relative to NNO buffer\n";
  EXPECT_TRUE(s.out.ends_with(last_lines));
}

TEST(Stop, ASyntaxErrorNamesTheReplyAndItsLine) {
  const struct {
    std::string input;
    // Without the program name in front and the line end behind, which the loop adds.
    const char* message;
  } cases[] = {
      {"abc\n", "input syntax error on line 1: \"abc\" is not a whole number"},
      {"\n\n1.5\n", "input syntax error on line 3: \"1.5\" is not a whole number"},
      {"9 9 9\n\n 2147483648\n",
       "input syntax error on line 3: \"2147483648\" is too large to be read"},
      {"1\n0\n1e400\n", "input syntax error on line 3: \"1e400\" is too large to be read"},
      {"1\n/\n, x\n1473.15\nnan\n", "input syntax error on line 5: \"nan\" is not a number"},
      {"1\n0\n1\n2**3\n", "input syntax error on line 4: \"2**3\" is not a number"},
      {"1\n0\n1\r\n1e\r\n", "input syntax error on line 4: \"1e\" is not a number"},
      // Quoted safely: control bytes, backslashes and quotes cannot mislead the terminal.
      {"a\x1B[2Jb\n", "input syntax error on line 1: \"a\\x1B[2Jb\" is not a whole number"},
      {"q\"\\\x7F\xC3\xA9\n",
       "input syntax error on line 1: \"q\\\"\\\\\\x7F\\xC3\\xA9\" is not a whole number"},
      {std::string(50, '7') + "x\n",
       "input syntax error on line 1: \"7777777777777777777777777777777777777777...\" is not a "
       "whole number"},
      {std::string(5000, '1') + "\n",
       "input syntax error on line 1: a reply longer than 4096 characters, "
       "\"1111111111111111111111111111111111111111...\""},
  };
  const std::string before_error = banner_and_prompt();
  for (const auto& c : cases) {
    const test::Session s = run_session(c.input);
    EXPECT_EQ(s.status, exit_status::input_syntax_error) << c.input;
    EXPECT_EQ(s.err, std::string("meltredox: ") + c.message + "\n") << c.input;
  }
  // At the menu nothing but the banner and the prompt comes before the stop.
  EXPECT_EQ(run_session("abc\n").out, before_error);
}

TEST(Stop, TheMessageComesAfterEverythingWrittenToStandardOutput) {
  std::string log;
  MemorySource in("1\n0\n1\nx\n");
  test::SharedLog out(log, '\x01');
  test::SharedLog err(log, '\x02');
  EXPECT_EQ(run_program(in, out, err), exit_status::input_syntax_error);
  // Equal positions mean at most one tagged write to standard error, so the message must go out in
  // one piece. With no such write both searches give npos and this passes, but the check below
  // then fails.
  ASSERT_EQ(log.find('\x02'), log.rfind('\x02'));
  EXPECT_TRUE(
      log.ends_with(" temperature(K):\n"
                    "\x02meltredox: input syntax error on line 4: \"x\" is not a number\n"));
}

TEST(Stop, AFailedWriteStopsWithStatus3) {
  MemorySource endless_mode1("1\n0\n1\n1473.15\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n");
  StringSink full(ENOSPC);
  StringSink err;
  EXPECT_EQ(run_program(endless_mode1, full, err), exit_status::output_failed);
  EXPECT_EQ(err.text(), "meltredox: cannot write to standard output: No space left on device\n");

  // A reader that went away is no news to the user.
  MemorySource in(worked_example_mode1);
  // A closed pipe gives the same status as a full disk; only the message is left out.
  StringSink closed(EPIPE);
  StringSink quiet;
  EXPECT_EQ(run_program(in, closed, quiet), exit_status::output_failed);
  EXPECT_EQ(quiet.text(), "");
}

class FailingSource final : public ByteSource {
 public:
  // No bytes, but an error code with them: the error has to be looked at before an empty read is
  // taken for the end of the input.
  ReadResult read(char*, std::size_t) override { return {0, EIO}; }
  bool ready() override { return true; }
};

TEST(Stop, AFailedReadStopsWithStatus4) {
  FailingSource in;
  StringSink out;
  StringSink err;
  EXPECT_EQ(run_program(in, out, err), exit_status::input_failed);
  EXPECT_EQ(err.text(), "meltredox: cannot read standard input: Input/output error\n");
  EXPECT_TRUE(out.text().ends_with(menu_prompt));
}

TEST(Stop, TheCycleCapEndsTheRunQuietly) {
  std::string many = worked_example_mode1;
  for (int i = 0; i < 5; ++i) {
    // Each slash keeps the value of the cycle before, so every added cycle would print the same
    // report and value_line can count them.
    many += "0\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n";
  }
  // The input holds six cycles, so it is the cap of 2 that ends the run, not the end of the input.
  const test::Session two = run_session(many, 65536, RunOptions{2});
  EXPECT_EQ(two.status, exit_status::cycle_limit_reached);
  EXPECT_EQ(two.err, "");
  const std::string value_line = "      1.62                    8.38\n";
  std::size_t reports = 0;
  for (std::size_t at = two.out.find(value_line); at != std::string::npos;
       at = two.out.find(value_line, at + 1)) {
    ++reports;
  }
  EXPECT_EQ(reports, 2U);
  EXPECT_TRUE(two.out.ends_with(" " + std::string(71, '-') + "\n"));

  // A cap of 0 stops as soon as the mode is chosen; refused dialogues are no cycles.
  EXPECT_EQ(run_session("3\n", 65536, RunOptions{0}).out, banner_and_prompt());
  // Both pressures of 0.0005 are refused, being below 0.001 kbar. Had either dialogue counted as a
  // cycle, the cap of 1 would have given cycle_limit_reached here.
  EXPECT_EQ(run_session("1\n0\n0.0005\n0\n0.0005\n", 65536, RunOptions{1}).status,
            exit_status::end_of_input);
}

}  // namespace
}  // namespace meltredox::console
