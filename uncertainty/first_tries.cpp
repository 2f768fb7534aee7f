/*
 * Fills a run of ziggurat draws, each from its own stream position, so no element depends on an
 * earlier one and a refused draw leaves only a NaN in its place.
 */
#include "uncertainty/first_tries.hpp"

#include <cmath>
#include <limits>

#include "uncertainty/splitmix64.hpp"
#include "uncertainty/ziggurat_tables.hpp"

namespace meltredox::uncertainty {

namespace {

constexpr double retry = std::numeric_limits<double>::quiet_NaN();

double first_try(const FirstTryInput& in, std::uint64_t bits) {
  const auto layer = static_cast<unsigned>(bits & 0xff);
  const double deviate = open_symmetric_interval(bits) * ziggurat::x[layer];
  const double value = in.mean + in.sd * deviate;
  // Layer 255 reads x[256], so the table needs 257 entries; a NaN value fails these comparisons
  // too.
  const bool accepted = std::abs(deviate) < ziggurat::x[layer + 1] && value >= in.lowest &&
                        value > in.above && value < in.below;
  return accepted ? value : retry;
}

}  // namespace

void first_tries(const FirstTryInput& in, std::size_t count, double* out) {
  for (std::size_t j = 0; j < count; ++j) {
    out[j] = first_try(in, splitmix64(in.seed, in.start + j));
  }
}

}  // namespace meltredox::uncertainty
