// The random numbers: the generator's published sequence, the first deviates of an analysis
// pinned (a change of their definition changes every seed's results), the ziggurat's layers,
// and the distribution of the deviates.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "uncertainty/first_tries.hpp"
#include "uncertainty/random_streams.hpp"
#include "uncertainty/splitmix64.hpp"
#include "uncertainty/standard_normal.hpp"
#include "uncertainty/ziggurat_tables.hpp"

namespace {

using namespace meltredox::uncertainty;

TEST(SplitMix64, GivesTheReferenceSequence) {
  // The first outputs of the reference splitmix64.c seeded with 1234567.
  constexpr std::array<std::uint64_t, 5> reference = {6457827717110365317u, 3203168211198807973u,
                                                      9817491932198370423u, 4593380528125082431u,
                                                      16408922859458223821u};
  for (std::uint64_t i = 0; i < reference.size(); ++i) {
    EXPECT_EQ(splitmix64(1234567, i), reference[i]) << i;
  }
}

TEST(SplitMix64, UniformsLieStrictlyInsideTheirIntervals) {
  EXPECT_EQ(open_unit_interval(0), 0x1p-53);
  EXPECT_EQ(open_unit_interval(~std::uint64_t{0}), 1.0 - 0x1p-53);
  EXPECT_EQ(open_symmetric_interval(0), -1.0 + 0x1p-52);
  EXPECT_EQ(open_symmetric_interval(~std::uint64_t{0}), 1.0 - 0x1p-52);
  EXPECT_EQ(open_symmetric_interval(std::uint64_t{1} << 63), 0x1p-52);
}

TEST(RandomStreams, FirstValuesArePinned) {
  // Seed 1, row 0, stream 0 (SiO2): the first uniform and deviate of draws 0 to 5.
  constexpr std::array<double, 6> uniforms = {0x1.22145bd91204bp-1, 0x1.7dd71b42cb1ddp-1,
                                              0x1.f12745ddf664bp-1, 0x1.c7061a43b90b2p-2,
                                              0x1.c6ed53634406ep-2, 0x1.869a17ff202a1p-1};
  constexpr std::array<double, 6> deviates = {0x1.28cce2fc0c01bp-3,  0x1.ae588e056df26p-1,
                                              0x1.ac66853ce76f4p+0,  -0x1.4593dd6341866p-2,
                                              -0x1.05f07a953c81fp-3, 0x1.9d51f4dc7a5f3p-1};
  for (std::uint32_t d = 0; d < uniforms.size(); ++d) {
    UniformSource uniform(1, 0, 0, d);
    EXPECT_EQ(open_unit_interval(uniform.bits()), uniforms[d]) << d;
    UniformSource normal(1, 0, 0, d);
    EXPECT_EQ(standard_normal(normal), deviates[d]) << d;
  }
  // Far into the index space: row, stream and draw each take their own bits of the index.
  UniformSource deep(20261101, 123456789, 16, 99999);
  EXPECT_EQ(standard_normal(deep), -0x1.119d78a072a51p+0);
}

TEST(RandomStreams, ADeviateReadsItsOwnSegmentOfTheSequence) {
  UniformSource source(7, 3, 5, 11);
  const std::uint64_t start = ((std::uint64_t{3} * 32 + 5) * 64) << 20;
  for (std::uint64_t k = 0; k < uniforms_per_deviate; ++k) {
    ASSERT_TRUE(source.available());
    EXPECT_EQ(source.bits(), splitmix64(7, start + (k << 20) + 11)) << k;
  }
  EXPECT_FALSE(source.available());
}

TEST(FirstTries, BulkFormGivesTheBitsOfTheFullDraw) {
  struct Case {
    std::uint64_t seed, row;
    unsigned stream;
    double mean, sd, lowest;
  };
  // Bounds that refuse some first tries (values below 0.3), and none.
  for (const Case c :
       {Case{3, 12345, 4, 0.5, 0.2, 0.3}, Case{~0ull, 7, 16, -2.0, 1.5, -INFINITY}}) {
    constexpr std::uint32_t n = 4099;
    const FirstTryInput in{c.seed,   UniformSource(c.seed, c.row, c.stream, 0).position(),
                           c.mean,   c.sd,
                           c.lowest, -INFINITY,
                           INFINITY};
    std::vector<double> single(n);
    first_tries(in, n, single.data());
    std::size_t retries = 0;
    for (std::uint32_t d = 0; d < n; ++d) {
      if (std::isnan(single[d])) {
        ++retries;
        continue;
      }
      UniformSource source(c.seed, c.row, c.stream, d);
      EXPECT_EQ(single[d], c.mean + c.sd * standard_normal(source)) << d;
    }
    EXPECT_GT(retries, 0u);
  }
}

TEST(Ziggurat, LayersHaveEqualAreas) {
  using ziggurat::f;
  using ziggurat::x;
  ASSERT_EQ(x.size(), 257u);
  EXPECT_EQ(x[1], ziggurat::base_edge);
  EXPECT_EQ(x[256], 0.0);
  EXPECT_EQ(f[256], 1.0);
  // The base layer: its rectangle plus the tail beyond R.
  const double tail = std::sqrt(std::acos(-1.0) / 2.0) * std::erfc(x[1] / std::sqrt(2.0));
  EXPECT_NEAR(x[0] * f[1], ziggurat::layer_area, 1e-17);
  EXPECT_NEAR(x[1] * f[1] + tail, ziggurat::layer_area, 1e-17);
  for (std::size_t i = 1; i < 256; ++i) {
    EXPECT_NEAR(f[i], std::exp(-0.5 * x[i] * x[i]), 1e-16 * f[i]) << i;
    EXPECT_LT(x[i + 1], x[i]) << i;
    // Each layer above the base is the rectangle of width x[i] between f[i] and f[i+1].
    EXPECT_NEAR(x[i] * (f[i + 1] - f[i]), ziggurat::layer_area, 1e-12 * ziggurat::layer_area) << i;
  }
}

// Many deviates of one stream, as one input's draws in one row.
std::vector<double> deviates(std::uint64_t seed, std::uint32_t n) {
  std::vector<double> z(n);
  for (std::uint32_t d = 0; d < n; ++d) {
    UniformSource source(seed, 42, 3, d);
    z[d] = standard_normal(source);
  }
  return z;
}

TEST(StandardNormal, FollowsTheNormalDistribution) {
  constexpr std::uint32_t n = 1u << 20;
  std::vector<double> z = deviates(99, n);
  double sum = 0.0, squares = 0.0, cubes = 0.0, fourths = 0.0;
  std::size_t beyond_base = 0;
  for (const double v : z) {
    ASSERT_TRUE(std::isfinite(v));
    sum += v;
    squares += v * v;
    cubes += v * v * v;
    fourths += v * v * v * v;
    beyond_base += std::abs(v) > ziggurat::base_edge;
  }
  // Sampling errors of the moments for 2^20 draws: 0.001, 0.0014, 0.0024, 0.0048.
  EXPECT_NEAR(sum / n, 0.0, 0.005);
  EXPECT_NEAR(squares / n, 1.0, 0.007);
  EXPECT_NEAR(cubes / n, 0.0, 0.012);
  EXPECT_NEAR(fourths / n, 3.0, 0.025);
  // The tail, drawn by its own method: P(|z| > R) = erfc(R / sqrt 2) = 2.58e-4, 271 of 2^20.
  const double tail = std::erfc(ziggurat::base_edge / std::sqrt(2.0));
  EXPECT_NEAR(static_cast<double>(beyond_base), tail * n, 5.0 * std::sqrt(tail * n));

  // Kolmogorov-Smirnov against the normal distribution function: the 0.1 % critical value
  // is 1.95 / sqrt(n).
  std::sort(z.begin(), z.end());
  double distance = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double cdf = 0.5 * std::erfc(-z[i] / std::sqrt(2.0));
    distance = std::max(
        {distance, cdf - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - cdf});
  }
  EXPECT_LT(distance, 1.95 / std::sqrt(static_cast<double>(n)));
}

TEST(StandardNormal, NeighbouringStreamsAreUncorrelated) {
  constexpr std::uint32_t n = 1u << 18;
  double product = 0.0;
  for (std::uint32_t d = 0; d < n; ++d) {
    UniformSource a(5, 0, 0, d);
    UniformSource b(5, 0, 1, d);
    UniformSource c(5, 1, 0, d);
    const double za = standard_normal(a);
    product += za * (standard_normal(b) + standard_normal(c));
  }
  // Each correlation has a sampling error of 1 / sqrt(n) = 0.002.
  EXPECT_NEAR(product / n / 2.0, 0.0, 0.006);
}

}  // namespace
