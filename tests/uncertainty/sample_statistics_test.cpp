// The statistics of a row's draws: numpy's default percentiles to the bit, and a mean and
// deviation that are exact for a constant sample.

#include "uncertainty/sample_statistics.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "uncertainty/monte_carlo.hpp"

namespace {

using namespace meltredox::uncertainty;

// The expected values are compared without tolerance, so the expressions that build the samples
// are part of the reference: rewriting one in an equivalent form can change a last bit.
struct PercentileCase {
  std::string name;
  std::vector<double> values;
  std::array<double, 5> expected;  // numpy.percentile(values, [2.5, 16, 50, 84, 97.5])
};

// Ten rising values from -3 to 5.1, unevenly spaced, so interpolating between the wrong neighbours
// shows.
std::vector<double> quadratic() {
  std::vector<double> v;
  for (int i = 0; i < 10; ++i) {
    v.push_back(0.1 * i * i - 3);
  }
  return v;
}

// 7919 and 1000 have no common factor, so the remainders run through 0 to 999 once each, out of
// order: a full grid from -0.3 to 0.699.
std::vector<double> permuted_grid() {
  std::vector<double> v;
  for (int i = 0; i < 1000; ++i) {
    v.push_back(static_cast<double>((i * 7919) % 1000) * 0.001 - 0.3);
  }
  return v;
}

// For 37 values there are 13 zeros, 12 ones and 12 twos. The median is at sorted index 18, among
// the ones.
std::vector<double> ties(int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) {
    v.push_back(i % 3);
  }
  return v;
}

// 999 values between 1 and 2 and one far above: all but one in the lowest bucket.
std::vector<double> outlier() {
  std::vector<double> v;
  for (int i = 0; i < 999; ++i) {
    // The loop stops one short of the full cycle, so 1.081 is the grid value that is missing.
    v.push_back(1.0 + static_cast<double>((i * 7919) % 1000) * 1e-3);
  }
  v.push_back(1e6);
  return v;
}

// Powers of two up to 2^299 of both signs: every bucket but the two ends empty.
std::vector<double> geometric() {
  std::vector<double> v;
  for (int i = 0; i < 1000; ++i) {
    // The sign follows the parity of i, and 300 is even, so odd powers are positive and even ones
    // negative.
    v.push_back(std::ldexp(i % 2 ? 1.0 : -1.0, i % 300));
  }
  return v;
}

// A percentile p sits at position p / 100 * (n - 1) of the sorted sample, with linear
// interpolation. For 1 to 5 and p = 16 that is 0.64, giving 1.64. The hexadecimal literals state
// the doubles exactly.
TEST(Percentiles, AreNumpysDefaultToTheBit) {
  const std::vector<PercentileCase> cases = {
      {"one value", {3.0}, {3.0, 3.0, 3.0, 3.0, 3.0}},
      {"two values",
       {1.0, 2.0},
       {0x1.0666666666666p+0, 0x1.28f5c28f5c28fp+0, 0x1.8p+0, 0x1.d70a3d70a3d70p+0,
        0x1.f99999999999ap+0}},
      {"five unsorted",
       {5.0, 1.0, 4.0, 2.0, 3.0},
       {0x1.199999999999ap+0, 0x1.a3d70a3d70a3ep+0, 3.0, 0x1.170a3d70a3d70p+2,
        0x1.399999999999ap+2}},
      {"quadratic",
       quadratic(),
       {-0x1.7d1eb851eb852p+1, -0x1.624dd2f1a9fbep+1, -0x1.e666666666666p-1, 0x1.5eb851eb851ebp+1,
        0x1.2deb851eb851fp+2}},
      {"1000 permuted",
       permuted_grid(),
       {-0x1.19a027525460ap-2, -0x1.1f0c34c1a8ac5p-3, 0x1.989374bc6a7f0p-3, 0x1.140cc78e9f6a8p-1,
        0x1.5919ce075f6fcp-1}},
      {"ties", ties(37), {0.0, 0.0, 1.0, 2.0, 2.0}},
      {"1000 ties", ties(1000), {0.0, 0.0, 1.0, 2.0, 2.0}},
      {"an outlier",
       outlier(),
       {0x1.0664c2f837b4ap+0, 0x1.292ccf6be37dfp+0, 0x1.8020c49ba5e35p+0, 0x1.d714b9cb6848bp+0,
        0x1.f99b3d07c84b6p+0}},
      {"geometric", geometric(), {-0x1p+282, -0x1p+192, 0x1p-1, 0x1p+193, 0x1p+283}},
  };
  for (const PercentileCase& c : cases) {
    // A modifiable copy, because the case is const and percentiles takes its sample as non-const.
    std::vector<double> values = c.values;
    std::array<double, 5> out{};
    percentiles(values, percentile_levels, out);
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i], c.expected[i]) << c.name << ", p" << percentile_levels[i];
    }
  }
}

// An empty sample is what remains when all draws of a row fail.
TEST(Percentiles, OfNothingAreNaN) {
  std::vector<double> none;
  std::array<double, 5> out{};
  percentiles(none, percentile_levels, out);
  for (const double p : out) {
    EXPECT_TRUE(std::isnan(p));
  }
}

TEST(Moments, ConstantSampleGivesItsValueAndZeroExactly) {
  for (const double value : {1.6191609804787046, -0.30000000000000004, 1e-300, 12345.678}) {
    // Adding so many equal values one by one can gather rounding errors, so an exact mean is a
    // real demand.
    const std::vector<double> v(100001, value);
    const Moments m = moments(v);
    EXPECT_EQ(m.mean, value);
    EXPECT_EQ(m.sd, 0.0);
  }
}

TEST(Moments, AgreeWithLongDoubleSums) {
  std::vector<double> v = permuted_grid();
  long double sum = 0.0L;
  for (double& x : v) {
    // Writes back through the reference, so both the sums here and moments see the same rounded
    // values. Squares near 1e12 are held to about 1e-4, while the variance is only 0.083.
    x = 1e6 + x;  // a large mean, where a one-pass sum of squares would cancel
    sum += x;
  }
  const long double mean = sum / v.size();
  long double squares = 0.0L;
  for (const double x : v) {
    squares += (x - mean) * (x - mean);
  }
  const Moments m = moments(v);
  EXPECT_NEAR(m.mean, static_cast<double>(mean), 1e-10);
  // The deviation divides by n - 1.
  EXPECT_NEAR(m.sd, static_cast<double>(std::sqrt(squares / (v.size() - 1))), 1e-14);
}

TEST(Moments, NeedTwoValuesForADeviation) {
  EXPECT_TRUE(std::isnan(moments({}).mean));
  const std::vector<double> one = {2.0};
  EXPECT_EQ(moments(one).mean, 2.0);
  EXPECT_TRUE(std::isnan(moments(one).sd));
  const std::vector<double> two = {1.0, 4.0};
  EXPECT_EQ(moments(two).mean, 2.5);
  // The deviations from 2.5 are -1.5 and 1.5, their squares add up to 4.5, and n - 1 is 1.
  EXPECT_EQ(moments(two).sd, std::sqrt(4.5));
}

}  // namespace
