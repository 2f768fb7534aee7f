/*
 * Drives the console's reading of replies from input held in memory and checks which value each
 * read leaves in its target, or with which reason the program stops. Two helpers do the work: one
 * collects the target after each read, the other returns the stop that a read throws. Most cases
 * run with several chunk sizes, so that a reply, a separator or a line end may be split between
 * two reads of the source. The last test looks at the other direction, when pending output is
 * flushed.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/console.hpp"
#include "app/memory_stream.hpp"
#include "app/program_stop.hpp"

namespace meltredox::console {
namespace {

// A value that no input here contains, so finding it means that the target was not written.
constexpr double untouched = -99.0;

// Reads `count` real replies into one target, as a dialogue does, and records it after each.
std::vector<double> read_reals(std::string_view input, int count, std::size_t chunk) {
  MemorySource source(input, chunk);
  StringSink sink;
  Console console(source, sink);
  // The target is not reset between reads, so a reply without a value shows up as a repeat of the
  // previous entry.
  double target = untouched;
  std::vector<double> values;
  for (int i = 0; i < count; ++i) {
    console.read_real_reply(target);
    values.push_back(target);
  }
  return values;
}

// Makes up to `reads` reads and returns the first stop thrown. It does not tell which read threw,
// so `reads` should be the number at which the stop is due.
ProgramStop stop_of(std::string_view input, int reads, std::size_t chunk, bool integer = false) {
  MemorySource source(input, chunk);
  StringSink sink;
  Console console(source, sink);
  double real = 0.0;
  std::int32_t whole = 0;
  try {
    for (int i = 0; i < reads; ++i) {
      if (integer) {
        console.read_integer_reply(whole);
      } else {
        console.read_real_reply(real);
      }
    }
  } catch (const ProgramStop& stop) {
    // The copy outlives the console and the source, so what the tests take from it, the reply's
    // text included, must not point into their buffers.
    return stop;
  }
  ADD_FAILURE() << "no stop";
  // No test expects this reason, so the caller's own comparison fails as well.
  return ProgramStop(StopReason::cycle_limit);
}

// Every case is read whole, and cut after every byte, so that no rule depends on where a read
// of the input happens to end.
constexpr std::size_t chunks[] = {65536, 1, 2, 3};

// The number of expected values is also the number of reads. Each read uses one line that is not
// blank: in "3*,4\n5\n" the comma ends "3*", which has a count but no value, the 4 is dropped with
// its line, and the second read gets 5.
TEST(ReplyReader, FollowsTheRulesOfARead) {
  const struct {
    const char* name;
    std::string_view input;
    std::vector<double> values;
  } cases[] = {
      {"one per line", "1\n2\n", {1.0, 2.0}},
      {"comma ends the value", "1,5\n2\n", {1.0, 2.0}},
      {"slash ends the value", "1/2\n3\n", {1.0, 3.0}},
      {"blank ends the value, rest of line goes", "1 2 3\n4\n", {1.0, 4.0}},
      {"repeat count", "3*2.5\n", {2.5}},
      {"D exponent", "2D-1\n", {0.2}},
      {"lone slash keeps the target", "/\n", {untouched}},
      {"lone comma keeps the target", ",\n", {untouched}},
      {"kept value is the last read", "4\n/\n,\n", {4.0, 4.0, 4.0}},
      {"comma before the value ends the read", ", 5\n6\n", {untouched, 6.0}},
      {"slash and comma keep rest of line out", "/ 5\n, 7\n8\n", {untouched, untouched, 8.0}},
      {"repeat count without value", "3*\n", {untouched}},
      {"repeat count ended by comma", "3*,4\n5\n", {untouched, 5.0}},
      {"empty and blank-only lines are skipped", "\n\n   \n\t\n5\n", {5.0}},
      {"leading blanks and tabs", "  \t 7\n", {7.0}},
      {"tabs around the value", "\t7\t\n8\n", {7.0, 8.0}},
      {"CR LF line ends", "1\r\n2\r\n", {1.0, 2.0}},
      {"CR before a blank line", "1\r\n\r\n2\r\n", {1.0, 2.0}},
      {"last line without line end", "5", {5.0}},
      {"value after empty lines at the end", "1\n\n2", {1.0, 2.0}},
      {"blanks and comma after the value", "  8  ,  9\n10\n", {8.0, 10.0}},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : chunks) {
      EXPECT_EQ(read_reals(c.input, static_cast<int>(c.values.size()), chunk), c.values)
          << c.name << ", chunk " << chunk;
    }
  }
}

TEST(ReplyReader, IntegerRepliesFollowTheSameRules) {
  MemorySource source("4\n  0 , 9\n/\n2 3\n");
  StringSink sink;
  Console console(source, sink);
  std::int32_t mode = 0;
  std::vector<std::int32_t> modes;
  for (int i = 0; i < 4; ++i) {
    console.read_integer_reply(mode);
    modes.push_back(mode);
  }
  // "  0 , 9" gives 0, the slash keeps that 0, and "2 3" gives 2 without its 3.
  EXPECT_EQ(modes, (std::vector<std::int32_t>{4, 0, 0, 2}));
}

TEST(ReplyReader, EndOfInputDuringAReadStops) {
  const struct {
    const char* name;
    // A value that runs up to the end of the input still counts, as the case "5" above shows; for
    // "1" it is therefore the second read that stops.
    std::string_view input;
    int reads;
  } cases[] = {
      {"no input at all", "", 1},
      {"only empty lines", "\n\n", 1},
      {"only blanks, no line end", "   \t", 1},
      {"after the last line", "1\n", 2},
      {"after a last line without line end", "1", 2},
      {"while discarding the rest of the line", "1 2", 2},
      {"after a lone comma", ",", 2},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : chunks) {
      EXPECT_EQ(stop_of(c.input, c.reads, chunk).reason, StopReason::end_of_input)
          << c.name << ", chunk " << chunk;
    }
  }
}

TEST(ReplyReader, AReplyThatIsNoNumberStopsWithItsLine) {
  const ProgramStop real = stop_of("1\n\n  abc def\n", 2, 1);
  EXPECT_EQ(real.reason, StopReason::not_a_number);
  EXPECT_EQ(real.line, 3U);
  EXPECT_EQ(real.reply.text(), "abc");

  const ProgramStop whole = stop_of("7 8 9\n1.5\n", 2, 1, true);
  EXPECT_EQ(whole.reason, StopReason::not_a_whole_number);
  EXPECT_EQ(whole.line, 2U);
  EXPECT_EQ(whole.reply.text(), "1.5");

  const ProgramStop large = stop_of("1e400\n", 1, 65536);
  EXPECT_EQ(large.reason, StopReason::out_of_range);
  EXPECT_EQ(stop_of("2147483648\n", 1, 65536, true).reason, StopReason::out_of_range);
}

TEST(ReplyReader, RepliesUpTo4096CharactersAreRead) {
  const std::string longest = std::string(4095, '0') + "1";
  for (const std::size_t chunk : {std::size_t{65536}, std::size_t{1000}}) {
    EXPECT_EQ(read_reals(longest + "\n", 1, chunk), std::vector<double>{1.0});
    EXPECT_EQ(read_reals(longest, 1, chunk), std::vector<double>{1.0});

    // One more zero makes 4097 characters. The length alone decides, since the value would be just
    // 10; the stop keeps the first 40 characters and marks them as cut.
    const ProgramStop stop = stop_of(longest + "0\n", 1, chunk);
    EXPECT_EQ(stop.reason, StopReason::reply_too_long);
    EXPECT_EQ(stop.reply.text(), std::string(40, '0'));
    EXPECT_TRUE(stop.reply.cut());
  }
}

TEST(ReplyReader, LongLinesOfBlanksAreStreamed) {
  // Several buffers' worth of blanks before the value, and of junk after it.
  const std::string input =
      std::string(300'000, ' ') + "2.5 " + std::string(300'000, 'x') + "\n" + "3\n";
  // The limit of 4096 applies to a reply, not to the blanks before it or to the discarded rest of
  // its line.
  EXPECT_EQ(read_reals(input, 2, 65536), (std::vector<double>{2.5, 3.0}));
}

// Records what had been written when the program went to read: a terminal's user must see the
// prompt before typing, while a file session need not flush at every read.
class WaitingSource final : public ByteSource {
 public:
  WaitingSource(std::string_view bytes, bool ready, const StringSink& output)
      : bytes_(bytes), ready_(ready), output_(output) {}
  ReadResult read(char* buffer, std::size_t capacity) override {
    // Recorded before any byte is handed over, so the first entry holds what was visible when the
    // console first went to read.
    output_at_read_.push_back(output_.text());
    return bytes_.read(buffer, capacity);
  }
  bool ready() override { return ready_; }
  std::vector<std::string> output_at_read_;

 private:
  MemorySource bytes_;
  bool ready_;
  // Held by reference, so the sink must outlive this source; the test declares it first.
  const StringSink& output_;
};

TEST(ReplyReader, OutputIsFlushedOnlyBeforeAReadThatWouldWait) {
  for (const bool ready : {false, true}) {
    StringSink sink;
    WaitingSource source("5\n", ready, sink);
    Console console(source, sink);
    console.write_text_line("pressure(kbar):");
    double value = 0.0;
    console.read_real_reply(value);
    // Calling front() on an empty vector is undefined, so the test has to end here if no read took
    // place.
    ASSERT_FALSE(source.output_at_read_.empty());
    EXPECT_EQ(source.output_at_read_.front(), ready ? "" : " pressure(kbar):\n") << ready;
  }
}

}  // namespace
}  // namespace meltredox::console
