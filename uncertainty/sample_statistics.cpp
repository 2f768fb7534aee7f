#include "uncertainty/sample_statistics.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>

namespace meltredox::uncertainty {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// sum f(x_i) over four interleaved partial sums, combined as (s0 + s1) + (s2 + s3): a fixed
// order, so the same values give the same bits, and four independent additions per step.
template <class Term>
double sum_of(std::span<const double> values, Term term) {
  std::array<double, 4> s{};
  std::size_t i = 0;
  for (; i + 4 <= values.size(); i += 4) {
    s[0] += term(values[i]);
    s[1] += term(values[i + 1]);
    s[2] += term(values[i + 2]);
    s[3] += term(values[i + 3]);
  }
  for (; i < values.size(); ++i) {
    s[0] += term(values[i]);
  }
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// Puts the elements of ranks ranks[0..count) (ascending, distinct, offsets from `base` within
// [first, last)) in their sorted places, each selection working only on the part of the range
// between the ranks already placed.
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

void select_in_place(std::span<double> values, std::span<const std::size_t> ranks,
                     std::span<double> out) {
  place_ranks(values.data(), 0, values.size(), ranks.data(), ranks.size());
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    out[i] = values[ranks[i]];
  }
}

// The order statistics of ranks `ranks` (ascending, distinct) into `out`. A comparison-based
// selection mispredicts a branch on about every other element; instead the values are counted
// into n/4 equal-width buckets between their minimum and maximum. The bucket of x,
// floor((x - min) * scale), never decreases with x, so the element of rank r is found in the
// bucket where the running count passes r, among the few values gathered from that bucket.
void order_statistics(std::span<double> values, std::span<const std::size_t> ranks,
                      std::span<double> out, SelectionScratch& scratch) {
  const std::size_t n = values.size();
  constexpr std::size_t small = 256;
  if (n <= small) {
    select_in_place(values, ranks, out);
    return;
  }
  // Minimum and maximum over two interleaved halves: independent chains of comparisons.
  std::array<double, 2> low = {values[0], values[1]}, high = low;
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    low[0] = std::min(low[0], values[i]);
    high[0] = std::max(high[0], values[i]);
    low[1] = std::min(low[1], values[i + 1]);
    high[1] = std::max(high[1], values[i + 1]);
  }
  const double lo = std::min({low[0], low[1], values[n - 1]});
  const double hi = std::max({high[0], high[1], values[n - 1]});
  if (lo == hi) {
    std::fill(out.begin(), out.end(), lo);
    return;
  }
  const auto buckets = static_cast<std::int64_t>(n / 4);
  const double scale = static_cast<double>(buckets) / (hi - lo);
  if (!std::isfinite(scale)) {
    select_in_place(values, ranks, out);
    return;
  }
  const auto bucket_of = [lo, scale, buckets](double x) {
    return std::min(static_cast<std::int64_t>((x - lo) * scale), buckets - 1);
  };
  auto& counts = scratch.counts;
  counts.assign(static_cast<std::size_t>(buckets), 0);
  for (const double x : values) {
    ++counts[static_cast<std::size_t>(bucket_of(x))];
  }

  // The bucket of each rank and its rank within the bucket; ranks share buckets.
  constexpr std::uint8_t none = 0xff;
  std::array<std::size_t, 16> bucket{}, start{}, rank_in_bucket{}, target_of_rank{};
  std::size_t targets = 0, below = 0, b = 0;
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    while (below + counts[b] <= ranks[i]) {
      below += counts[b++];
    }
    if (targets == 0 || bucket[targets - 1] != b) {
      start[targets] = targets == 0 ? 0 : start[targets - 1] + counts[bucket[targets - 1]];
      bucket[targets++] = b;
    }
    target_of_rank[i] = targets - 1;
    rank_in_bucket[i] = ranks[i] - below;
  }
  auto& target = scratch.target;
  target.assign(static_cast<std::size_t>(buckets), none);
  for (std::size_t t = 0; t < targets; ++t) {
    target[bucket[t]] = static_cast<std::uint8_t>(t);
  }
  const std::size_t gathered = start[targets - 1] + counts[bucket[targets - 1]];
  scratch.gathered.resize(gathered);
  std::array<std::size_t, 16> fill = start;
  for (const double x : values) {
    const std::uint8_t t = target[static_cast<std::size_t>(bucket_of(x))];
    if (t != none) {
      scratch.gathered[fill[t]++] = x;
    }
  }

  for (std::size_t t = 0; t < targets; ++t) {
    std::array<std::size_t, 16> local{};
    std::array<std::size_t, 16> which{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < ranks.size(); ++i) {
      if (target_of_rank[i] == t) {
        local[count] = rank_in_bucket[i];
        which[count++] = i;
      }
    }
    std::array<double, 16> found{};
    select_in_place(std::span<double>(scratch.gathered).subspan(start[t], counts[bucket[t]]),
                    std::span<const std::size_t>(local.data(), count),
                    std::span<double>(found.data(), count));
    for (std::size_t k = 0; k < count; ++k) {
      out[which[k]] = found[k];
    }
  }
}

}  // namespace

Moments moments(std::span<const double> values) {
  const std::size_t n = values.size();
  if (n == 0) {
    return {nan, nan};
  }
  const double first = values[0];
  const double mean =
      first + sum_of(values, [first](double x) { return x - first; }) / static_cast<double>(n);
  if (n == 1) {
    return {mean, nan};
  }
  const double squares = sum_of(values, [mean](double x) { return (x - mean) * (x - mean); });
  return {mean, std::sqrt(squares / static_cast<double>(n - 1))};
}

void percentiles(std::span<double> values, std::span<const double> levels, std::span<double> out,
                 SelectionScratch& scratch) {
  assert(out.size() == levels.size() && levels.size() <= 8);
  const std::size_t n = values.size();
  if (n == 0) {
    std::fill(out.begin(), out.end(), nan);
    return;
  }
  std::array<double, 8> position{};
  std::array<std::size_t, 8> below{};
  std::array<std::size_t, 16> ranks{};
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
  std::array<double, 16> ranked{};
  order_statistics(values, std::span<const std::size_t>(ranks.data(), rank_count),
                   std::span<double>(ranked.data(), rank_count), scratch);
  const auto at = [&](std::size_t rank) {
    return ranked[static_cast<std::size_t>(
        std::lower_bound(ranks.begin(), ranks.begin() + rank_count, rank) - ranks.begin())];
  };

  for (std::size_t i = 0; i < levels.size(); ++i) {
    const double a = at(below[i]);
    const double b = at(std::min(below[i] + 1, n - 1));
    const double g = position[i] - static_cast<double>(below[i]);
    const double difference = b - a;
    out[i] = g >= 0.5 ? b - difference * (1.0 - g) : a + difference * g;
  }
}

void percentiles(std::span<double> values, std::span<const double> levels, std::span<double> out) {
  SelectionScratch scratch;
  percentiles(values, levels, out, scratch);
}

}  // namespace meltredox::uncertainty
