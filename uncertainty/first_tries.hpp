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

// The first tries of `count` successive draws, in one loop over the stream: the compiler keeps
// the generator and the layer look-up in registers across draws.
void first_tries(const FirstTryInput& input, std::size_t count, double* out);

}  // namespace meltredox::uncertainty
