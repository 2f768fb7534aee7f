#pragma once

#include <cstddef>
#include <cstdint>

namespace meltredox::uncertainty {

// An input's draws as the ziggurat's first try gives them, for a run of successive draws of one
// stream: the uniforms splitmix64(seed, start + j), j < count, each made a deviate z and the
// value mean + sd z. Where the first try is not accepted (the uniform falls outside its layer's
// rectangle, or the value outside lowest <= value, above < value < below), out[j] is NaN and
// the draw must be made in full; about 1 % of draws without truncation.
struct FirstTryInput {
  std::uint64_t seed;
  std::uint64_t start;
  double mean;
  double sd;
  double lowest;
  double above;
  double below;
};

// Four draws at a time with AVX2 where the processor has it (the same operations in the same
// order: the same bits), one at a time otherwise.
void first_tries(const FirstTryInput& input, std::size_t count, double* out);

// The one-at-a-time form, for comparison.
void first_tries_scalar(const FirstTryInput& input, std::size_t count, double* out);

}  // namespace meltredox::uncertainty
