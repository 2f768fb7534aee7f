#include "redox/redox_evaluation.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/composition/rounds_to.hpp"
#include "tests/model/worked_example_melt.hpp"

namespace meltredox::redox {
namespace {

using test::RoundsTo;
using test::worked_example_wt;

TEST(RedoxEvaluation, WorkedExample) {
  const RedoxEvaluation e = redox_evaluation(worked_example_wt(), 1473.15, 1.0);
  EXPECT_TRUE(RoundsTo("0.5082473", e.oxide_mole[composition::Oxide::SiO2]));
  EXPECT_TRUE(RoundsTo("0.01016175", e.k_pol));
  EXPECT_TRUE(RoundsTo("0.9496668", e.species_before_hydroxyl.o_non_bridging));
  EXPECT_TRUE(RoundsTo("1.152522", e.gross_cation_total));
  EXPECT_TRUE(RoundsTo("0.01196748", e.hydroxyl));
  EXPECT_TRUE(RoundsTo("0.5476449", e.species.o_bridging));
  EXPECT_TRUE(RoundsTo("0.9376993", e.species.o_non_bridging));
  EXPECT_TRUE(RoundsTo("0.02290308", e.species.o_free));
  EXPECT_TRUE(RoundsTo("0.006756649", e.structural_term));
  EXPECT_TRUE(RoundsTo("0.04162721", e.anion_total));
  EXPECT_TRUE(RoundsTo("1.140555", e.cation_total));
  EXPECT_TRUE(RoundsTo("0.5501950", e.free_oxygen_fraction));
  EXPECT_TRUE(RoundsTo("25.06857", e.k18));
  EXPECT_TRUE(RoundsTo("131.4246", e.k19));
  EXPECT_TRUE(RoundsTo("0.1285991", e.k20));
  EXPECT_TRUE(RoundsTo("1.126163", e.k21));
  EXPECT_TRUE(RoundsTo("0.5534715", e.redox_denominator));
  EXPECT_EQ(e.newton.outcome, solvers::NewtonOutcome::converged);
  EXPECT_EQ(e.newton.steps, 4);
}

// Without water nothing is taken off: hydroxyl exactly 0, the species and the cation total
// exactly those before the correction.
TEST(RedoxEvaluation, DryMeltHasNoHydroxylCorrection) {
  composition::OxideVector dry = worked_example_wt();
  dry[composition::Oxide::H2O] = 0.0;
  const RedoxEvaluation e = redox_evaluation(dry, 1473.15, 1.0);
  EXPECT_EQ(e.hydroxyl, 0.0);
  EXPECT_EQ(e.species.o_bridging, e.species_before_hydroxyl.o_bridging);
  EXPECT_EQ(e.species.o_non_bridging, e.species_before_hydroxyl.o_non_bridging);
  EXPECT_EQ(e.species.o_free, e.species_before_hydroxyl.o_free);
  EXPECT_EQ(e.cation_total, e.gross_cation_total);
  EXPECT_EQ(e.anion_total, e.structural_term + e.species.o_free);
}

// Without silica there is no network: no non-bridging oxygen, no structural term, all anions
// free oxygen. The melt still gives a finite redox relation.
TEST(RedoxEvaluation, SilicaFreeMelt) {
  composition::OxideVector w = worked_example_wt();
  w[composition::Oxide::SiO2] = 0.0;
  const RedoxEvaluation e = redox_evaluation(w, 1473.15, 1.0);
  EXPECT_NEAR(e.species.o_non_bridging, 0.0, 1e-8);
  EXPECT_NEAR(e.species.o_free, 1.0, 1e-8);
  EXPECT_EQ(e.structural_term, 0.0);
  EXPECT_NEAR(e.free_oxygen_fraction, 1.0, 1e-8);
  EXPECT_TRUE(std::isfinite(e.redox_denominator));
}

// Pure silica converges to an O- of about -1e-30; its real power is undefined, and the NaN
// structural term carries into the denominator. The solver itself converges.
TEST(RedoxEvaluation, PureSilicaGivesNanStructuralTerm) {
  composition::OxideVector w;
  w[composition::Oxide::SiO2] = 100.0;
  const RedoxEvaluation e = redox_evaluation(w, 1473.15, 1.0);
  EXPECT_EQ(e.newton.outcome, solvers::NewtonOutcome::converged);
  EXPECT_NEAR(e.species.o_bridging, 2.0, 1e-8);
  EXPECT_TRUE(std::isnan(e.structural_term));
  EXPECT_TRUE(std::isnan(e.redox_denominator));
}

TEST(RedoxEvaluation, EmptyCompositionIsNanThroughout) {
  const RedoxEvaluation e = redox_evaluation(composition::OxideVector{}, 1473.15, 1.0);
  for (const double v : {e.k_pol, e.species.o_free, e.hydroxyl, e.structural_term, e.cation_total,
                         e.anion_total, e.free_oxygen_fraction, e.redox_denominator}) {
    EXPECT_TRUE(std::isnan(v));
  }
  EXPECT_EQ(e.newton.steps, 1);
  EXPECT_TRUE(std::isfinite(e.k18));  // the constants depend on T and P only
}

}  // namespace
}  // namespace meltredox::redox
