#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_stream.hpp"

namespace meltredox {

// Bounds for a run that must end by itself (a fuzzer, a benchmark). The program has none.
struct RunLimits {
  // Stop, with status 0, once this many mode cycles have printed their report.
  std::optional<std::uint64_t> max_cycles;
};

// Exit statuses. The calculator never ends by itself, so every status but the cycle cap's is a
// reason the user must know about.
namespace exit_status {
inline constexpr int cycle_limit_reached = 0;
inline constexpr int end_of_input = 1;
inline constexpr int input_syntax_error = 2;
inline constexpr int output_failed = 3;
inline constexpr int input_failed = 4;
}  // namespace exit_status

// The whole calculator: replies from `in`, lines to `out`, the reason it stopped to `err`.
// Everything written to `out` is delivered before the message. Returns the exit status.
int run_program(ByteSource& in, ByteSink& out, ByteSink& err, const RunLimits& limits = {});

}  // namespace meltredox
