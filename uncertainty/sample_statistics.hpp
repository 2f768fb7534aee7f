#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace meltredox::uncertainty {

struct Moments {
  double mean;
  double sd;
};

// The mean and the sample standard deviation, sqrt(sum (x - mean)^2 / (n - 1)) as pandas'
// std() and numpy's std(ddof=1), by two passes over the values: mean = x_0 + sum (x_i - x_0) / n
// (so a constant sample gives exactly its value), then the squared deviations from it (exactly
// 0 for a constant sample). Sums run over four interleaved partial sums, added in a fixed order.
// The mean is NaN for no values, the sd for fewer than two.
Moments moments(std::span<const double> values);

// Working memory for percentiles(), kept from call to call.
struct SelectionScratch {
  std::vector<std::uint32_t> counts;
  std::vector<std::uint8_t> target;
  std::vector<double> gathered;
};

// The percentiles `levels` (in percent, ascending, each in [0, 100], at most 8) of `values` into
// `out`, by linear interpolation between the closest ranks as numpy.percentile does by default
// (method "linear", Hyndman & Fan type 7), to the same bits: with the sorted values
// x_0 <= ... <= x_{n-1}, h = (n - 1) (p / 100), j = floor(h), g = h - j, the percentile is
// x_j + (x_{j+1} - x_j) g, or x_{j+1} - (x_{j+1} - x_j)(1 - g) when g >= 1/2. The values must not
// be NaN and may be reordered. NaN for an empty sample.
void percentiles(std::span<double> values, std::span<const double> levels, std::span<double> out,
                 SelectionScratch& scratch);
void percentiles(std::span<double> values, std::span<const double> levels, std::span<double> out);

}  // namespace meltredox::uncertainty
