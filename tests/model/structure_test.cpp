#include "model/structure.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/hydroxyl.hpp"
#include "model/polymerisation.hpp"
#include "tests/composition/rounds_to.hpp"
#include "tests/model/worked_example_melt.hpp"

namespace meltredox::model {
namespace {

using test::RoundsTo;
using test::worked_example_mole_fractions;

// The worked example after the hydroxyl correction. The intermediate values are formed here
// from their definitions to show the published chain; the term itself comes from the model.
TEST(Structure, WorkedExample) {
  const composition::OxideVector x = worked_example_mole_fractions();
  const OxygenSpecies s =
      hydroxyl_corrected_species(x, 0.011967480936793697, polymerisation_equilibrium(x).species);
  const double network_cations = x[composition::Oxide::SiO2] + 2.0 * x[composition::Oxide::Al2O3] +
                                 2.0 * x[composition::Oxide::Fe2O3];
  const double r = s.o_non_bridging / (s.o_bridging + s.o_non_bridging + network_cations);
  EXPECT_TRUE(RoundsTo("0.6879532", network_cations));
  EXPECT_TRUE(RoundsTo("0.4314639", r));
  // With the single-precision coefficients; the double ones would print 75.22179.
  const double p = std::pow(r, double{-1.7165f});
  EXPECT_TRUE(RoundsTo("4.232704", p));
  EXPECT_TRUE(RoundsTo("75.22180", p * double{17.77157f}));

  const double term = network_structural_term(x, s);
  EXPECT_TRUE(RoundsTo("0.006756649", term));
  EXPECT_NEAR(term, x[composition::Oxide::SiO2] * std::pow(r, 1.7165) / 17.77157, 1e-9);
}

// At fixed composition the term grows as r^1.7165 with the share r of non-bridging oxygen.
TEST(Structure, GrowsWithTheShareOfNonBridgingOxygen) {
  composition::OxideVector x;
  x[composition::Oxide::SiO2] = 0.5;
  x[composition::Oxide::MgO] = 0.5;
  auto species_with_share = [&](double r) {
    // Fixed bridging oxygen; O- solves O- / (O0 + O- + X(SiO2)) = r.
    OxygenSpecies s;
    s.o_bridging = 0.6;
    s.o_non_bridging = r * (s.o_bridging + x[composition::Oxide::SiO2]) / (1.0 - r);
    return s;
  };
  double previous = 0.0;
  for (const double r : {0.1, 0.2, 0.4, 0.6, 0.9}) {
    const double term = network_structural_term(x, species_with_share(r));
    EXPECT_GT(term, previous) << r;
    previous = term;
  }
  const double ratio = network_structural_term(x, species_with_share(0.4)) /
                       network_structural_term(x, species_with_share(0.2));
  EXPECT_NEAR(ratio, std::pow(2.0, 1.7165), 1e-6);
}

// Phosphorus counts among the network formers of the polymerisation but not here.
TEST(Structure, PhosphorusIsNotANetworkCation) {
  composition::OxideVector x = worked_example_mole_fractions();
  const OxygenSpecies s = polymerisation_equilibrium(x).species;
  const double term = network_structural_term(x, s);
  x[composition::Oxide::P2O5] = 0.3;
  EXPECT_EQ(network_structural_term(x, s), term);
}

// No non-bridging oxygen: r = 0, r^-1.7165 is infinite and the term is 0. A slightly negative
// O- (pure silica) has no real power: NaN.
TEST(Structure, VanishingOrNegativeShare) {
  composition::OxideVector x;
  x[composition::Oxide::SiO2] = 0.5;
  OxygenSpecies s;
  s.o_bridging = 1.0;
  s.o_non_bridging = 0.0;
  EXPECT_EQ(network_structural_term(x, s), 0.0);
  s.o_non_bridging = -1e-30;
  EXPECT_TRUE(std::isnan(network_structural_term(x, s)));
}

}  // namespace
}  // namespace meltredox::model
