#include "uncertainty/sample_statistics.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

namespace meltredox::uncertainty {

namespace {

// Puts the elements of ranks ranks[0..count) (ascending, distinct, within [first, last) as
// offsets from `base`) in their sorted places, each selection working only on the part of the
// range between the ranks already placed.
void place_ranks(double* base, std::size_t first, std::size_t last, const std::size_t* ranks,
                 std::size_t count) {
  if (count == 0) {
    return;
  }
  const std::size_t middle = count / 2;
  const std::size_t rank = ranks[middle];
  if (rank == first) {
    // The rank just after one already placed: the smallest of what is left.
    std::iter_swap(base + first, std::min_element(base + first, base + last));
  } else {
    std::nth_element(base + first, base + rank, base + last);
  }
  place_ranks(base, first, rank, ranks, middle);
  place_ranks(base, rank + 1, last, ranks + middle + 1, count - middle - 1);
}

}  // namespace

void percentiles(std::span<double> values, std::span<const double> levels, std::span<double> out) {
  assert(out.size() == levels.size());
  const std::size_t n = values.size();
  if (n == 0) {
    std::fill(out.begin(), out.end(), std::numeric_limits<double>::quiet_NaN());
    return;
  }
  constexpr std::size_t most = 16;
  assert(levels.size() <= most / 2);
  std::array<double, most / 2> position{};
  std::array<std::size_t, most / 2> below{};
  std::array<std::size_t, most> ranks{};
  std::size_t rank_count = 0;
  const auto want = [&](std::size_t rank) {
    if (rank_count == 0 || ranks[rank_count - 1] < rank) {
      ranks[rank_count++] = rank;
    }
  };
  for (std::size_t i = 0; i < levels.size(); ++i) {
    position[i] = static_cast<double>(n - 1) * (levels[i] / 100.0);
    below[i] = static_cast<std::size_t>(std::floor(position[i]));
    want(below[i]);
    want(std::min(below[i] + 1, n - 1));
  }
  place_ranks(values.data(), 0, n, ranks.data(), rank_count);

  for (std::size_t i = 0; i < levels.size(); ++i) {
    const double a = values[below[i]];
    const double b = values[std::min(below[i] + 1, n - 1)];
    const double g = position[i] - static_cast<double>(below[i]);
    const double difference = b - a;
    out[i] = g >= 0.5 ? b - difference * (1.0 - g) : a + difference * g;
  }
}

}  // namespace meltredox::uncertainty
