// The statistics of a row's draws: numpy's default percentiles to the bit, and a streaming
// mean and deviation that are exact for a constant sample.

#include "uncertainty/sample_statistics.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "uncertainty/monte_carlo.hpp"

namespace {

using namespace meltredox::uncertainty;

struct PercentileCase {
  std::string name;
  std::vector<double> values;
  std::array<double, 5> expected;  // numpy.percentile(values, [2.5, 16, 50, 84, 97.5])
};

std::vector<double> quadratic() {
  std::vector<double> v;
  for (int i = 0; i < 10; ++i) {
    v.push_back(0.1 * i * i - 3);
  }
  return v;
}

std::vector<double> permuted_grid() {
  std::vector<double> v;
  for (int i = 0; i < 1000; ++i) {
    v.push_back(static_cast<double>((i * 7919) % 1000) * 0.001 - 0.3);
  }
  return v;
}

std::vector<double> ties() {
  std::vector<double> v;
  for (int i = 0; i < 37; ++i) {
    v.push_back(i % 3);
  }
  return v;
}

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
      {"ties", ties(), {0.0, 0.0, 1.0, 2.0, 2.0}},
  };
  for (const PercentileCase& c : cases) {
    std::vector<double> values = c.values;
    std::array<double, 5> out{};
    percentiles(values, percentile_levels, out);
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i], c.expected[i]) << c.name << ", p" << percentile_levels[i];
    }
  }
}

TEST(Percentiles, OfNothingAreNaN) {
  std::vector<double> none;
  std::array<double, 5> out{};
  percentiles(none, percentile_levels, out);
  for (const double p : out) {
    EXPECT_TRUE(std::isnan(p));
  }
}

TEST(RunningMoments, ConstantSampleGivesItsValueAndZeroExactly) {
  for (const double value : {1.6191609804787046, -0.30000000000000004, 1e-300, 12345.678}) {
    RunningMoments m;
    for (int i = 0; i < 100000; ++i) {
      m.add(value);
    }
    EXPECT_EQ(m.mean(), value);
    EXPECT_EQ(m.sd(), 0.0);
  }
}

TEST(RunningMoments, AgreesWithTheTwoPassFormula) {
  RunningMoments m;
  std::vector<double> v = permuted_grid();
  double sum = 0.0;
  for (double& x : v) {
    x = 1e6 + x;  // a large mean, where the one-pass sum of squares would cancel
    m.add(x);
    sum += x;
  }
  const double mean = sum / v.size();
  double squares = 0.0;
  for (const double x : v) {
    squares += (x - mean) * (x - mean);
  }
  EXPECT_NEAR(m.mean(), mean, 1e-9);
  // The values themselves are only known to 1e-10 (their ulp at 1e6), the deviation to 1e-11.
  EXPECT_NEAR(m.sd(), std::sqrt(squares / (v.size() - 1)), 1e-11);
  EXPECT_EQ(m.count(), v.size());
}

TEST(RunningMoments, NeedsTwoValuesForADeviation) {
  RunningMoments m;
  EXPECT_TRUE(std::isnan(m.mean()));
  m.add(2.0);
  EXPECT_EQ(m.mean(), 2.0);
  EXPECT_TRUE(std::isnan(m.sd()));
}

}  // namespace
