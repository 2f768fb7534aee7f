#include "model/equilibrium_constants.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/composition/rounds_to.hpp"

namespace meltredox::model {
namespace {

using test::RoundsTo;

struct Published {
  double temperature_k;
  double pressure_kbar;
  const char* k18;
  const char* k19;
  const char* k20;
  const char* k21;
};

TEST(EquilibriumConstants, PublishedValues) {
  for (const Published& c : {
           Published{1500.0, 0.001, "23.1206", "1261.63", "0.124461", "1.17846"},
           Published{1500.0, 1.0, "21.0159", "150.080", "0.143851", "1.17846"},
           Published{1500.0, 10.0, "8.89411", "7.02281e-7", "0.530145", "1.17846"},
           Published{1473.15, 1.0, "25.06857", "131.4246", "0.1285991", "1.126163"},
       }) {
    SCOPED_TRACE(testing::Message() << c.temperature_k << " K, " << c.pressure_kbar << " kbar");
    EXPECT_TRUE(RoundsTo(c.k18, equilibrium_constant_k18(c.temperature_k, c.pressure_kbar)));
    EXPECT_TRUE(RoundsTo(c.k19, equilibrium_constant_k19(c.temperature_k, c.pressure_kbar)));
    EXPECT_TRUE(RoundsTo(c.k20, equilibrium_constant_k20(c.temperature_k, c.pressure_kbar)));
    EXPECT_TRUE(RoundsTo(c.k21, equilibrium_constant_k21(c.temperature_k, c.pressure_kbar)));
  }
}

// At 1 bar (0.001 kbar) the factor (P - 1) is exactly 0: only the temperature terms
// (single-precision coefficients) remain, to the bit.
TEST(EquilibriumConstants, NoVolumeTermAtOneBar) {
  for (const double t : {1000.0, 1473.15, 1800.0}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(equilibrium_constant_k18(t, 0.001),
              std::pow(10.0, double{6364.8f} / t - double{2.8792f}));
    EXPECT_EQ(equilibrium_constant_k19(t, 0.001),
              std::pow(10.0, double{5.3392f} - double{3357.4f} / t));
    EXPECT_EQ(equilibrium_constant_k20(t, 0.001),
              std::pow(10.0, double{1.8285f} - double{4100.2f} / t));
  }
}

// K21 carries its volume term without a pressure factor: the same constant at every pressure,
// and not the one that a (P - 1) factor would give at 1 bar.
TEST(EquilibriumConstants, K21IndependentOfPressure) {
  for (const double t : {1000.0, 1473.15, 1800.0}) {
    SCOPED_TRACE(t);
    const double k21 = equilibrium_constant_k21(t, 0.001);
    for (const double p : {0.0, 1.0, 10.0, 100.0, -0.05}) {
      EXPECT_EQ(equilibrium_constant_k21(t, p), k21) << p;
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
  } constants[] = {{equilibrium_constant_k18, 5.17},
                   {equilibrium_constant_k19, 115.4},
                   {equilibrium_constant_k20, -7.85}};
  for (const auto& c : constants) {
    const double slope =
        (std::log10(c.constant(t, 5.001)) - std::log10(c.constant(t, 0.001))) / 5000.0;
    EXPECT_NEAR(slope / -per_bar, c.volume, 0.05);
  }
}

// A zero temperature puts infinities into every term; the results are not usable constants but
// the routines return them without a fault (K19 underflows to 0 above 1 bar).
TEST(EquilibriumConstants, ZeroTemperatureGivesNonFiniteResults) {
  EXPECT_TRUE(std::isnan(equilibrium_constant_k18(0.0, 1.0)));
  EXPECT_EQ(equilibrium_constant_k19(0.0, 1.0), 0.0);
  EXPECT_TRUE(std::isnan(equilibrium_constant_k20(0.0, 1.0)));
  EXPECT_TRUE(std::isnan(equilibrium_constant_k21(0.0, 1.0)));
  EXPECT_TRUE(std::isinf(equilibrium_constant_k18(0.0, 0.001)) ||
              std::isnan(equilibrium_constant_k18(0.0, 0.001)));
}

}  // namespace
}  // namespace meltredox::model
