#pragma once

#include <cstdint>

namespace meltredox::uncertainty {

// SplitMix64 (Steele, Lea & Flood 2014; Vigna's reference splitmix64.c): the state advances by
// a fixed odd constant and each state is scrambled by a 64-bit finalizer. Because the state after
// n steps is seed + n * increment, any output can be computed from its index alone, which makes
// the generator counter-based: output `index` (from 0) of the sequence seeded with `seed`.
constexpr std::uint64_t splitmix64(std::uint64_t seed, std::uint64_t index) {
  constexpr std::uint64_t increment = 0x9e3779b97f4a7c15;
  std::uint64_t z = seed + (index + 1) * increment;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

// A uniform double in the open interval (0, 1) from the top 52 bits of a random word: the
// midpoints (k + 1/2) 2^-52, exact, symmetric about 1/2, never 0 (so its logarithm is finite).
constexpr double open_unit_interval(std::uint64_t bits) {
  return (static_cast<double>(bits >> 12) + 0.5) * 0x1p-52;
}

// The same grid over (-1, 1): (k + 1/2) 2^-51 - 1, exact, never 0.
constexpr double open_symmetric_interval(std::uint64_t bits) {
  return (static_cast<double>(bits >> 12) + 0.5) * 0x1p-51 - 1.0;
}

}  // namespace meltredox::uncertainty
