#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "app/byte_stream.hpp"
#include "app/line_field.hpp"
#include "app/line_layout.hpp"
#include "app/message_line.hpp"
#include "app/output_buffer.hpp"
#include "app/reply_reader.hpp"

namespace meltredox::console {

// How a prompt names its value to a person whose reply could not be read: "type the <what> in
// <unit>", or without " in <unit>" when the unit is empty.
struct Wanted {
  std::string_view what;  // "temperature", "SiO2 content"
  std::string_view unit;  // "K", "wt%"
};

// Where a prompt stands: the end of the input at the first prompt of a cycle loses nothing typed.
enum class PromptPlace { opens_cycle, within_cycle };

// The console operations through which the whole front end writes its lines and reads its
// replies. Lines end with "\n".
//
// Given `terminal_notes` (standard error when a person types the replies at a terminal), the
// console is forgiving: a reply that cannot be read is explained there and asked for again, and
// the end of the input at the first prompt of a cycle ends the session. Standard output is the
// same either way but for the prompts asked again. Without it every read keeps to the strict
// rules, which prepared sessions and their transcripts rely on.
class Console {
 public:
  Console(ByteSource& input, ByteSink& output, ByteSink* terminal_notes = nullptr)
      : output_(output), reader_(input, output_), notes_(terminal_notes) {}

  // True when a person at a terminal types the replies.
  bool at_terminal() const { return notes_ != nullptr; }

  // A line of one blank.
  void write_blank_line() { output_.append(" \n"); }

  // One blank and the text; a text longer than 79 characters goes on as many lines of one blank
  // and 79 characters as it needs, the last holding the rest.
  void write_text_line(std::string_view text);

  // The fields from left to right, never cut.
  void write_formatted_line(std::initializer_list<LineField> fields);

  // Whole lines laid out in advance by the same rules, in one step.
  template <std::size_t Capacity>
  void write_lines(const FixedLines<Capacity>& lines) {
    output_.append_from_slot(lines.slot(), lines.text().size());
  }

  // Read one reply into the target, which keeps its value when the reply has none. Return true
  // when the reply gave a value. Throw ProgramStop when the reply cannot be read or the input
  // ends.
  bool read_integer_reply(std::int32_t& target);
  bool read_real_reply(double& target);

  // The prompt, then its reply read into the target (std::int32_t or double) as above. At a
  // terminal a reply that cannot be read is explained and the prompt written again, and the end
  // of the input at a prompt that opens a cycle stops the program as session_closed.
  template <std::size_t Capacity, typename Target>
  bool ask_reply(const FixedLines<Capacity>& prompt, Target& target, const Wanted& wanted,
                 PromptPlace place) {
    for (;;) {
      write_lines(prompt);
      if (!at_terminal()) {
        return read_reply(target);
      }
      if (const std::optional<bool> typed = read_at_terminal(target, wanted, place)) {
        return *typed;
      }
    }
  }

  // At a terminal, one line on standard error, after everything written so far; elsewhere
  // nothing.
  void tell(const MessageLine& line);

  // Hands everything written so far to the output.
  void flush() { output_.flush(); }

 private:
  bool read_reply(std::int32_t& target) { return read_integer_reply(target); }
  bool read_reply(double& target) { return read_real_reply(target); }

  // The read, or nothing when the reply could not be read and has been explained.
  std::optional<bool> read_at_terminal(std::int32_t& target, const Wanted& wanted,
                                       PromptPlace place);
  std::optional<bool> read_at_terminal(double& target, const Wanted& wanted, PromptPlace place);

  OutputBuffer output_;
  ReplyReader reader_;
  ByteSink* notes_;
};

}  // namespace meltredox::console
