// Properties of every model through the registry: the two directions invert each other, the
// pressure enters only where the model has a term for it, and bad inputs come out as IEEE values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "melts.hpp"
#include "models/anhydrous_melt.hpp"
#include "models/redox_models.hpp"

namespace meltredox::models {
namespace {

using test::natural_melts;
using test::worked_example_basalt;

// Used as a relative tolerance: a fraction of 0.01 may be off by 1e-14 after the round trip, a log
// fO2 of -8.5 by 8.5e-12.
constexpr double tolerance = 1e-12;

TEST(RoundTrip, FerricFractionToLogFo2AndBack) {
  for (const RedoxModel& model : redox_models()) {
    for (const AnhydrousMelt& melt : natural_melts) {
      // These are 900, 1200 and 1500 °C in kelvin.
      for (const double t : {1173.15, 1473.15, 1773.15}) {
        // Zero pressure is part of the grid, so a model that divided by p or took its logarithm
        // would fail here.
        for (const double p : {0.0, 1.0, 30.0}) {
          for (const double ferric : {0.01, 0.1, 0.3, 0.6, 0.95}) {
            const double log_fo2 = model.log_fo2(melt, t, p, ferric);
            EXPECT_NEAR(model.ferric_fraction(melt, t, p, log_fo2), ferric, tolerance * ferric)
                << model.name << " T " << t << " P " << p;
          }
        }
      }
    }
  }
}

// Starts from the fugacity instead, over ten log units at one temperature and pressure, so the
// fraction in between is whatever the model makes of it.
TEST(RoundTrip, LogFo2ToFerricFractionAndBack) {
  for (const RedoxModel& model : redox_models()) {
    for (const AnhydrousMelt& melt : natural_melts) {
      for (const double log_fo2 : {-14.0, -8.5, -4.0}) {
        const double ferric = model.ferric_fraction(melt, 1473.15, 1.0, log_fo2);
        // log fO2 is negative here, and without fabs the tolerance would be negative too and no
        // result could meet it.
        EXPECT_NEAR(model.log_fo2(melt, 1473.15, 1.0, ferric), log_fo2,
                    tolerance * std::fabs(log_fo2))
            << model.name;
      }
    }
  }
}

TEST(Pressure, OnlyKressCarmichaelHasATermAndItReducesIron) {
  for (const RedoxModel& model : redox_models()) {
    // Pressures are in kbar, so 0.001 is 1 bar.
    const double at_1_bar = model.ferric_fraction(worked_example_basalt, 1473.15, 0.001, -8.5);
    const double at_20_kbar = model.ferric_fraction(worked_example_basalt, 1473.15, 20.0, -8.5);
    if (model.has_pressure_term) {
      // At fixed fO2 pressure favours the denser ferrous melt: about 0.09 lower at 20 kbar, a
      // shift that a pressure wrongly taken in bar rather than Pa would shrink to nothing.
      EXPECT_LT(at_20_kbar, at_1_bar - 0.05) << model.name;
    } else {
      // Exact equality on purpose: without a pressure term, p must not alter even the last bit of
      // the result.
      EXPECT_EQ(at_20_kbar, at_1_bar) << model.name;
    }
  }
}

// Each comparison changes one thing from a common reference, either log fO2 by one unit or Na2O by
// 3. The inequalities are strict, so a model that ignored the change would fail.
TEST(Trends, MoreOxidisingAndAlkalineMeltsHoldMoreFerricIron) {
  AnhydrousMelt alkaline = worked_example_basalt;
  alkaline.na2o += 3.0;
  for (const RedoxModel& model : redox_models()) {
    const double reference = model.ferric_fraction(worked_example_basalt, 1473.15, 1.0, -8.5);
    EXPECT_GT(model.ferric_fraction(worked_example_basalt, 1473.15, 1.0, -7.5), reference)
        << model.name;
    EXPECT_GT(model.ferric_fraction(alkaline, 1473.15, 1.0, -8.5), reference) << model.name;
    // The trends would also hold for fractions wrong by a constant factor, so the reference itself
    // is bounded as well.
    EXPECT_GT(reference, 0.05) << model.name;
    EXPECT_LT(reference, 0.3) << model.name;
  }
}

// The expected limits are those of the logarithm of f / (1 - f) for a ferric fraction f. At 0 it
// is the logarithm of 0, at 1 that of infinity. Outside the range the ratio is negative, for
// example 1.5 / -0.5 = -3, and its logarithm is NaN.
TEST(InvalidInput, GivesInfinitiesAndNaNWithoutAnyCheck) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const AnhydrousMelt empty{};
  for (const RedoxModel& model : redox_models()) {
    const AnhydrousMelt& m = worked_example_basalt;
    EXPECT_EQ(model.log_fo2(m, 1473.15, 1.0, 0.0), -inf) << model.name;
    EXPECT_EQ(model.log_fo2(m, 1473.15, 1.0, 1.0), inf) << model.name;
    EXPECT_TRUE(std::isnan(model.log_fo2(m, 1473.15, 1.0, 1.5))) << model.name;
    EXPECT_TRUE(std::isnan(model.log_fo2(m, 1473.15, 1.0, -0.1))) << model.name;
    EXPECT_TRUE(std::isnan(model.log_fo2(m, 1473.15, 1.0, nan))) << model.name;
    EXPECT_EQ(model.ferric_fraction(m, 1473.15, 1.0, -inf), 0.0) << model.name;
    // A fraction formed as r / (1 + r) would give infinity over infinity, a NaN, for an infinite
    // r. Rearranging a model's formula must keep this limit at 1.
    EXPECT_EQ(model.ferric_fraction(m, 1473.15, 1.0, inf), 1.0) << model.name;
    EXPECT_TRUE(std::isnan(model.ferric_fraction(m, nan, 1.0, -8.5))) << model.name;
    EXPECT_TRUE(std::isnan(model.ferric_fraction(empty, 1473.15, 1.0, -8.5))) << model.name;
    EXPECT_TRUE(std::isnan(model.log_fo2(empty, 1473.15, 1.0, 0.15))) << model.name;
  }
}

TEST(TotalIron, Fe2O3CountsAsTheSameIronAsFeO) {
  // 1.6 wt% Fe2O3 holds 1.6 × 2 × 71.8444 / 159.6882 = 1.43969... wt% of FeO.
  EXPECT_NEAR(total_iron_as_feo(1.6, 8.4), 8.4 + 1.6 * 143.6888 / 159.6882, 1e-14);
  // Without Fe2O3 the FeO must come back exactly, with no rounding added by the conversion.
  EXPECT_EQ(total_iron_as_feo(0.0, 8.4), 8.4);
}

}  // namespace
}  // namespace meltredox::models
