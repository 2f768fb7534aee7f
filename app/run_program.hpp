#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_stream.hpp"

namespace meltredox::console {

// How one run goes. Without options it is the calculator as its transcripts define it.
struct RunOptions {
  // Stop, with status 0, once this many mode cycles have printed their report: for a run that
  // must end by itself (a fuzzer, a benchmark). The program has no cap.
  std::optional<std::uint64_t> max_cycles{};
  // A person types the replies at a terminal: a reply that cannot be read is explained on `err`
  // and asked again, a refused value and an unlikely one are explained there, and the end of
  // the input at the first prompt of a cycle ends the run with status 0. Standard output stays
  // as without it, but for the prompts asked again.
  bool terminal = false;
};

// Exit statuses. The calculator never ends by itself, so every status but the cycle cap's and a
// session closed at the terminal is a reason the user must know about.
namespace exit_status {
inline constexpr int cycle_limit_reached = 0;
inline constexpr int session_closed = 0;
inline constexpr int end_of_input = 1;
inline constexpr int input_syntax_error = 2;
inline constexpr int usage_error = 2;
inline constexpr int output_failed = 3;
inline constexpr int input_failed = 4;
}  // namespace exit_status

// The whole calculator: replies from `in`, lines to `out`, the reason it stopped (and at a
// terminal the notes for the person typing) to `err`. Everything written to `out` is delivered
// before a message about it. Returns the exit status.
int run_program(ByteSource& in, ByteSink& out, ByteSink& err, const RunOptions& options = {});

}  // namespace meltredox::console
