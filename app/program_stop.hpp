#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace meltredox::console {

// Why the program stops. The mode cycles never end by themselves, so every way out of them is
// one of these.
enum class StopReason {
  end_of_input,        // the input ended during a read
  not_a_number,        // a real reply that is no number
  not_a_whole_number,  // an integer reply that is no integer
  out_of_range,        // a number too large for its target
  reply_too_long,      // a reply longer than the reader holds
  read_failed,         // standard input could not be read (errno in `error`)
  write_failed,        // standard output could not be written (errno in `error`)
  cycle_limit,         // the caller's cap on the number of mode cycles was reached
  session_closed,      // at a terminal, the input ended at the first prompt of a cycle
};

// A reply that was there but could not be read: at a terminal it is asked for again.
constexpr bool is_unreadable_reply(StopReason reason) {
  return reason == StopReason::not_a_number || reason == StopReason::not_a_whole_number ||
         reason == StopReason::out_of_range || reason == StopReason::reply_too_long;
}

// The start of the reply that could not be read, kept by value: the reader's buffer it came from
// is reused, and a stop must not allocate.
class ReplyExcerpt {
 public:
  static constexpr std::size_t capacity = 40;

  ReplyExcerpt() = default;
  explicit ReplyExcerpt(std::string_view reply, bool longer = false)
      : size_(std::min(reply.size(), capacity)), cut_(longer || reply.size() > capacity) {
    std::copy_n(reply.data(), size_, bytes_.data());
  }
  std::string_view text() const { return {bytes_.data(), size_}; }
  // True when the reply went on beyond the excerpt.
  bool cut() const { return cut_; }

 private:
  std::array<char, capacity> bytes_{};
  std::size_t size_ = 0;
  bool cut_ = false;
};

// Thrown by the console to leave the endless cycle; caught by run_program, which turns it into
// a message and an exit status. Never seen outside the console.
struct ProgramStop {
  explicit ProgramStop(StopReason why, int error_number = 0, std::uint64_t input_line = 0,
                       ReplyExcerpt refused = {})
      : reason(why), error(error_number), line(input_line), reply(refused) {}

  StopReason reason;
  int error;           // errno value for read_failed and write_failed
  std::uint64_t line;  // input line of the reply, counted from 1
  ReplyExcerpt reply;  // the reply that could not be read
};

}  // namespace meltredox::console
