#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

namespace meltredox::uncertainty {

// Mean and standard deviation in one pass (Welford 1962): no cancellation of large sums, and a
// constant sample gives exactly that constant as its mean and exactly 0 as its deviation
// (every update adds (x - mean) / n = 0).
class RunningMoments {
 public:
  void add(double x) {
    ++count_;
    const double delta = x - mean_;
    mean_ += delta / static_cast<double>(count_);
    squares_ += delta * (x - mean_);
  }

  std::size_t count() const { return count_; }

  // NaN for an empty sample.
  double mean() const { return count_ > 0 ? mean_ : std::numeric_limits<double>::quiet_NaN(); }

  // The sample standard deviation, sqrt(sum (x - mean)^2 / (n - 1)), as pandas' std() and
  // numpy's std(ddof=1); NaN for fewer than two values.
  double sd() const {
    return count_ > 1 ? std::sqrt(squares_ / static_cast<double>(count_ - 1))
                      : std::numeric_limits<double>::quiet_NaN();
  }

 private:
  std::size_t count_ = 0;
  double mean_ = 0.0;
  double squares_ = 0.0;
};

// The percentiles `levels` (in percent, ascending, each in [0, 100]) of `values` into `out`, by
// linear interpolation between the closest ranks as numpy.percentile does by default (method
// "linear", Hyndman & Fan type 7), to the same bits: with the sorted values x_0 <= ... <= x_{n-1},
// h = (n - 1) (p / 100), j = floor(h), g = h - j, the percentile is x_j + (x_{j+1} - x_j) g, or
// x_{j+1} - (x_{j+1} - x_j)(1 - g) when g >= 1/2. The values must not be NaN; they are
// reordered. NaN for an empty sample.
void percentiles(std::span<double> values, std::span<const double> levels, std::span<double> out);

}  // namespace meltredox::uncertainty
