#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "app/byte_stream.hpp"
#include "app/line_field.hpp"
#include "app/line_layout.hpp"
#include "app/output_buffer.hpp"
#include "app/reply_reader.hpp"

namespace meltredox {

// The console operations through which the whole front end writes its lines and reads its
// replies. Lines end with "\n".
class Console {
 public:
  Console(ByteSource& input, ByteSink& output) : output_(output), reader_(input, output_) {}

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

  // Read one reply into the target, which keeps its value when the reply has none. Throw
  // ProgramStop when the reply cannot be read or the input ends.
  void read_integer_reply(std::int32_t& target);
  void read_real_reply(double& target);

  // Hands everything written so far to the output.
  void flush() { output_.flush(); }

 private:
  OutputBuffer output_;
  ReplyReader reader_;
};

}  // namespace meltredox
