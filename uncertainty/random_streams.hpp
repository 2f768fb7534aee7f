#pragma once

#include <bit>
#include <cstdint>

#include "uncertainty/splitmix64.hpp"

namespace meltredox::uncertainty {

// The random numbers of a whole analysis are one SplitMix64 sequence of the seed, cut into
// disjoint segments: the deviate of draw d of input stream s in row r reads the uniforms at
//   index = ((r * 32 + s) * 64 + k) * 2^20 + d,   k = 0, 1, 2, ...
// in order of k. A row's draws thus depend only on the seed, the row's number, the stream and
// the draw, never on the threads, the chunking or the other inputs' uncertainties, and the
// successive draws of one input are successive outputs of the generator.
inline constexpr unsigned draw_bits = 20;             // up to 2^20 draws per row
inline constexpr unsigned uniforms_per_deviate = 64;  // k < 64: the bound on redraws
inline constexpr unsigned stream_count = 32;          // input streams per row

// Rows numbered below this have segments of their own; beyond, the index wraps around 2^64 and a
// row would repeat an earlier row's numbers.
inline constexpr std::uint64_t row_number_limit =
    std::uint64_t{1} << (64 - draw_bits - std::bit_width(uniforms_per_deviate - 1) -
                         std::bit_width(stream_count - 1));
static_assert(row_number_limit == std::uint64_t{1} << 33);

// The uniforms of one deviate: draw `draw` of stream `stream` in row `row`.
class UniformSource {
 public:
  UniformSource(std::uint64_t seed, std::uint64_t row, unsigned stream, std::uint32_t draw)
      : seed_(seed),
        next_((((row * stream_count + stream) * uniforms_per_deviate) << draw_bits) + draw) {}

  // The index of the next uniform in the seed's sequence.
  std::uint64_t position() const { return next_; }

  // False once the deviate has used all its uniforms.
  bool available() const { return used_ < uniforms_per_deviate; }

  // The next 64 random bits; call only while available().
  std::uint64_t bits() {
    const std::uint64_t word = splitmix64(seed_, next_);
    next_ += std::uint64_t{1} << draw_bits;
    ++used_;
    return word;
  }

 private:
  std::uint64_t seed_;
  std::uint64_t next_;
  unsigned used_ = 0;
};

}  // namespace meltredox::uncertainty
