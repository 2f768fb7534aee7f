#include "model/equilibrium_constants.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/composition/rounds_to.hpp"

namespace meltredox {
namespace {

using test::RoundsTo;

struct Published {
  double temperature_k;
  double pressure_bar;
  const char* k18;
  const char* k19;
  const char* k20;
  const char* k21;
};

TEST(EquilibriumConstants, PublishedValues) {
  for (const Published& c : {
           Published{1500.0, 1.0, "23.1206", "1261.63", "0.124461", "1.17846"},
           Published{1500.0, 1000.0, "21.0159", "150.080", "0.143851", "1.17846"},
           Published{1500.0, 10000.0, "8.89411", "7.02281e-7", "0.530145", "1.17846"},
           Published{1473.15, 1000.0, "25.06857", "131.4246", "0.1285991", "1.126163"},
       }) {
    SCOPED_TRACE(testing::Message() << c.temperature_k << " K, " << c.pressure_bar << " bar");
    EXPECT_TRUE(RoundsTo(c.k18, CAL_K18(c.pressure_bar, c.temperature_k)));
    EXPECT_TRUE(RoundsTo(c.k19, CAL_K19(c.pressure_bar, c.temperature_k)));
    EXPECT_TRUE(RoundsTo(c.k20, CAL_K20(c.pressure_bar, c.temperature_k)));
    EXPECT_TRUE(RoundsTo(c.k21, CAL_K21(c.pressure_bar, c.temperature_k)));
  }
}

// At 1 bar the factor (P - 1) is exactly 0: only the temperature terms (single-precision
// coefficients) remain, to the bit.
TEST(EquilibriumConstants, NoVolumeTermAtOneBar) {
  for (const double t : {1000.0, 1473.15, 1800.0}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(CAL_K18(1.0, t), std::pow(10.0, double{6364.8f} / t - double{2.8792f}));
    EXPECT_EQ(CAL_K19(1.0, t), std::pow(10.0, double{5.3392f} - double{3357.4f} / t));
    EXPECT_EQ(CAL_K20(1.0, t), std::pow(10.0, double{1.8285f} - double{4100.2f} / t));
  }
}

// K21 carries its volume term without a pressure factor: the same constant at every pressure,
// and not the one that a (P - 1) factor would give at 1 bar.
TEST(EquilibriumConstants, K21IndependentOfPressure) {
  for (const double t : {1000.0, 1473.15, 1800.0}) {
    SCOPED_TRACE(t);
    const double k21 = CAL_K21(1.0, t);
    for (const double p : {0.0, 1000.0, 1e4, 1e5, -50.0}) {
      EXPECT_EQ(CAL_K21(p, t), k21) << p;
    }
    EXPECT_NE(k21, std::pow(10.0, double{1.1529f} - double{1622.4f} / t));
  }
}

// Reaction volumes (cm3/mol): K19 and K18 fall with pressure, K20 rises.
TEST(EquilibriumConstants, PressureDependenceFollowsTheReactionVolumes) {
  const double t = 1473.15;
  const double per_bar = 0.012027221933034352 / t;
  const struct {
    double (*constant)(double, double);
    double volume;
  } constants[] = {{CAL_K18, 5.17}, {CAL_K19, 115.4}, {CAL_K20, -7.85}};
  for (const auto& c : constants) {
    const double slope =
        (std::log10(c.constant(5001.0, t)) - std::log10(c.constant(1.0, t))) / 5000.0;
    EXPECT_NEAR(slope / -per_bar, c.volume, 0.05);
  }
}

// A zero temperature puts infinities into every term; the results are not usable constants but
// the routines return them without a fault (K19 underflows to 0 above 1 bar).
TEST(EquilibriumConstants, ZeroTemperatureGivesNonFiniteResults) {
  EXPECT_TRUE(std::isnan(CAL_K18(1000.0, 0.0)));
  EXPECT_EQ(CAL_K19(1000.0, 0.0), 0.0);
  EXPECT_TRUE(std::isnan(CAL_K20(1000.0, 0.0)));
  EXPECT_TRUE(std::isnan(CAL_K21(1000.0, 0.0)));
  EXPECT_TRUE(std::isinf(CAL_K18(1.0, 0.0)) || std::isnan(CAL_K18(1.0, 0.0)));
}

}  // namespace
}  // namespace meltredox
