#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/byte_stream.hpp"
#include "app/output_buffer.hpp"
#include "app/reply_syntax.hpp"

namespace meltredox::console {

// One reply as found on the input, not yet read as a number.
struct Reply {
  bool has_value;         // false for a lone comma or slash: the target keeps its value
  std::string_view text;  // the characters of the value; valid until the next reply is taken
  std::uint64_t line;     // input line of the reply, counted from 1
};

// Cuts the input into replies by the rules of a read: each reply starts on a new line, blanks
// (blank, tab, carriage return) and empty lines before it are skipped, it ends at a blank, comma,
// slash or line end, and the rest of its line is discarded. Streams through a fixed buffer, so a
// line of any length is read in constant memory.
class ReplyReader {
 public:
  static constexpr std::size_t buffer_capacity = 64 * 1024;

  // `pending_output` is flushed before any read that would wait for the user.
  ReplyReader(ByteSource& source, OutputBuffer& pending_output)
      : source_(source), pending_output_(pending_output) {}
  ReplyReader(const ReplyReader&) = delete;
  ReplyReader& operator=(const ReplyReader&) = delete;

  // Throws ProgramStop at the end of the input (end_of_input), for a reply longer than
  // `longest_reply` (reply_too_long; the rest of its line is skipped if reading goes on) and
  // when the source fails (read_failed).
  Reply next();

 private:
  bool refill();
  void discard_rest_of_line();

  ByteSource& source_;
  OutputBuffer& pending_output_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool discard_pending_ = false;  // the line of the last reply still has to be skipped
  std::uint64_t line_ = 1;
  std::array<char, buffer_capacity> buffer_;
  std::array<char, longest_reply> reply_;
};

}  // namespace meltredox::console
