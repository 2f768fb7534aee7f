#include "model/hydroxyl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "model/polymerisation.hpp"
#include "tests/composition/rounds_to.hpp"
#include "tests/model/worked_example_melt.hpp"

namespace meltredox::model {
namespace {

using test::RoundsTo;
using test::worked_example_mole_fractions;

composition::OxideVector with_water(double water_fraction, double silica_fraction = 0.5) {
  composition::OxideVector x;
  x[composition::Oxide::H2O] = water_fraction;
  x[composition::Oxide::SiO2] = silica_fraction;
  return x;
}

OxygenSpecies non_bridging(double o_minus) {
  OxygenSpecies s;
  s.o_non_bridging = o_minus;
  return s;
}

// The constants are written as literals; they must be exp(2 * -1.335 (single)) and its root as
// the C library computes them. The volatile keeps the compiler from folding the calls.
TEST(Hydroxyl, ConstantsAreTheLibraryExponentialAndRoot) {
  volatile float coefficient = -1.335f;
  const double k_oh = std::exp(static_cast<double>(coefficient) * 2.0);
  EXPECT_EQ(hydroxyl_constant, k_oh);
  EXPECT_EQ(hydroxyl_constant_root, std::sqrt(k_oh));
  EXPECT_TRUE(RoundsTo("0.06925222", hydroxyl_constant));
  EXPECT_TRUE(RoundsTo("0.2631582", hydroxyl_constant_root));
}

TEST(Hydroxyl, WorkedExample) {
  const composition::OxideVector x = worked_example_mole_fractions();
  const OxygenSpecies before = polymerisation_equilibrium(x).species;
  const double cation_total = 2.0 * x[composition::Oxide::H2O] + x[composition::Oxide::SiO2] +
                              x[composition::Oxide::TiO2] + 2.0 * x[composition::Oxide::Al2O3] +
                              2.0 * x[composition::Oxide::Fe2O3] + x[composition::Oxide::FeO] +
                              x[composition::Oxide::MnO] + x[composition::Oxide::MgO] +
                              x[composition::Oxide::CaO] + 2.0 * x[composition::Oxide::Na2O] +
                              2.0 * x[composition::Oxide::K2O] + 2.0 * x[composition::Oxide::P2O5];
  EXPECT_TRUE(RoundsTo("1.152522", cation_total));
  EXPECT_TRUE(RoundsTo("0.03393115", x[composition::Oxide::H2O]));

  const double y = hydroxyl_from_water(cation_total, before, x);
  EXPECT_TRUE(RoundsTo("0.01196748", y));
  const OxygenSpecies after = hydroxyl_corrected_species(x, y, before);
  EXPECT_TRUE(RoundsTo("0.5476449", after.o_bridging));
  EXPECT_TRUE(RoundsTo("0.9376993", after.o_non_bridging));
  EXPECT_TRUE(RoundsTo("0.02290308", after.o_free));
  EXPECT_TRUE(RoundsTo("1.508247", after.o_bridging + after.o_non_bridging + after.o_free));
}

// y is the smaller root of s (w - y)(O- - y) = Z y: it obeys the mass-action law and never
// exceeds the hydrogen or the non-bridging oxygen available.
TEST(Hydroxyl, SmallerRootOfTheMassActionLaw) {
  struct Case {
    double water_fraction;
    double o_minus;
    double extra_cations;  // Z - w
  };
  for (const Case& c : {Case{0.034, 0.95, 1.08}, Case{0.2, 0.5, 0.7}, Case{0.001, 1.2, 0.9},
                        Case{0.4, 0.05, 0.3}, Case{0.5, 0.8, 0.0}, Case{0.01, 1e-6, 1.0}}) {
    SCOPED_TRACE(testing::Message() << c.water_fraction << ", " << c.o_minus);
    const double w = 2.0 * c.water_fraction;
    const double z = w + c.extra_cations;
    const double y = hydroxyl_from_water(z, non_bridging(c.o_minus), with_water(c.water_fraction));
    EXPECT_GT(y, 0.0);
    EXPECT_LE(y, std::min(w, c.o_minus));
    const double s = hydroxyl_constant_root;
    EXPECT_NEAR(s * (w - y) * (c.o_minus - y), z * y, 1e-14);
  }
}

// Without water q = b^2 exactly, so y is exactly 0 and the rebalanced species are the
// uncorrected ones to the bit.
TEST(Hydroxyl, NoWaterLeavesTheSpeciesUnchanged) {
  for (const double silica : {0.3, 0.5, 0.7}) {
    SCOPED_TRACE(silica);
    const composition::OxideVector x = with_water(0.0, silica);
    composition::OxideVector melt = x;
    melt[composition::Oxide::MgO] = 1.0 - silica;
    const OxygenSpecies before = polymerisation_equilibrium(melt).species;
    const double y = hydroxyl_from_water(1.0, before, melt);
    EXPECT_EQ(y, 0.0);
    const OxygenSpecies after = hydroxyl_corrected_species(melt, y, before);
    EXPECT_EQ(after.o_bridging, before.o_bridging);
    EXPECT_EQ(after.o_non_bridging, before.o_non_bridging);
    EXPECT_EQ(after.o_free, before.o_free);
  }
}

// Without non-bridging oxygen (a melt without silica) no hydroxyl forms, whatever the water.
TEST(Hydroxyl, NoNonBridgingOxygenGivesNoHydroxyl) {
  for (const double water : {0.0, 0.05, 0.5}) {
    EXPECT_NEAR(hydroxyl_from_water(1.0 + 2.0 * water, non_bridging(0.0), with_water(water)), 0.0,
                1e-16)
        << water;
  }
}

// O- falls by y, O0 and O2- each rise by y/2, and both balances still hold.
TEST(Hydroxyl, CorrectionKeepsTheBalances) {
  const composition::OxideVector x = worked_example_mole_fractions();
  const double n = x[composition::Oxide::SiO2];
  const OxygenSpecies before = polymerisation_equilibrium(x).species;
  const double y = 0.0123;
  const OxygenSpecies after = hydroxyl_corrected_species(x, y, before);
  EXPECT_EQ(after.o_non_bridging, before.o_non_bridging - y);
  EXPECT_NEAR(after.o_bridging - before.o_bridging, y / 2.0, 1e-16);
  EXPECT_NEAR(after.o_free - before.o_free, y / 2.0, 1e-16);
  EXPECT_NEAR(after.o_non_bridging + 2.0 * after.o_bridging, 4.0 * n, 1e-15);
  EXPECT_NEAR(after.o_non_bridging + 2.0 * after.o_free, 2.0 * (1.0 - n), 1e-15);
}

// Only negative entries can drive the discriminant below zero; the square root then gives NaN
// and nothing else happens.
TEST(Hydroxyl, NegativeDiscriminantGivesNan) {
  const double s = hydroxyl_constant_root;
  // b = s (w + O-) + Z = 0 with w = O- = 1.
  const double y = hydroxyl_from_water(-2.0 * s, non_bridging(1.0), with_water(0.5));
  EXPECT_TRUE(std::isnan(y));
}

}  // namespace
}  // namespace meltredox::model
