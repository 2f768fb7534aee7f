/*
 * Tests the calculation that derives the oxygen fugacity from a given split of iron into Fe2O3 and
 * FeO. The tests read the full state, with the model's intermediate quantities, except for the
 * infinite offsets, which are checked through the console's own call. The worked example holds the
 * chain against literal figures, from mole fractions to the offsets from both buffers. The others
 * cover the relation to the iron split, varied melts, and iron oxides that are negative or zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "app/record_calculations.hpp"
#include "model/equilibrium_constants.hpp"
#include "tests/composition/rounds_to.hpp"
#include "tests/redox/model_state.hpp"
#include "tests/redox/worked_example_input.hpp"

namespace meltredox::console {
namespace {

using test::RoundsTo;
using test::varied_input;
using test::varied_input_count;
using test::worked_example_input;

TEST(OxygenFugacity, WorkedExample) {
  const redox::RedoxState s = test::oxygen_fugacity_state(worked_example_input());
  const redox::RedoxEvaluation& e = s.evaluation;
  EXPECT_TRUE(RoundsTo("0.006165595", e.oxide_mole[composition::Oxide::Fe2O3]));
  EXPECT_TRUE(RoundsTo("0.07194646", e.oxide_mole[composition::Oxide::FeO]));
  // The ratio counts iron atoms, two in each Fe2O3: 0.07194646 / (2 × 0.006165595) = 5.834511.
  EXPECT_TRUE(RoundsTo("5.834511", s.ferrous_ferric_ratio));
  EXPECT_TRUE(RoundsTo("0.01199213", e.hydroxyl));
  EXPECT_TRUE(RoundsTo("0.006671696", e.structural_term));
  EXPECT_TRUE(RoundsTo("0.03787084", e.anion_total));
  EXPECT_TRUE(RoundsTo("1.147845", e.cation_total));
  EXPECT_TRUE(RoundsTo("0.5071715", e.free_oxygen_fraction));
  EXPECT_TRUE(RoundsTo("25.06857", e.k18));
  EXPECT_TRUE(RoundsTo("131.4246", e.k19));
  EXPECT_TRUE(RoundsTo("0.1285991", e.k20));
  EXPECT_TRUE(RoundsTo("1.126163", e.k21));
  EXPECT_TRUE(RoundsTo("0.5232998", e.redox_denominator));
  EXPECT_TRUE(RoundsTo("-7.679290", s.log_fo2));
  EXPECT_TRUE(RoundsTo("-7.692016", s.log_fo2_nno));
  EXPECT_TRUE(RoundsTo("-8.348586", s.log_fo2_fmq));
  // An offset is log fO2 minus that of the buffer: -7.679290 + 7.692016 = 0.012726 for NNO, and
  // -7.679290 + 8.348586 = 0.669296 for FMQ. The figures are passed as text, which keeps the
  // trailing zero that a double would lose.
  EXPECT_TRUE(RoundsTo("0.01272650", s.delta_nno));
  EXPECT_TRUE(RoundsTo("0.6692957", s.delta_fmq));
  // g and the fourth root of fO2 are not kept; they follow from the published chain.
  const double fo2_fourth_root = std::pow(10.0, s.log_fo2 / 4.0);
  EXPECT_TRUE(RoundsTo("0.01202756", fo2_fourth_root));
  EXPECT_TRUE(RoundsTo("1.759185", fo2_fourth_root * e.k18 * s.ferrous_ferric_ratio));
}

// The iron split evaluates the structure with all iron as FeO and splits with the weights 80
// and 72, so feeding its result back does not return the imposed offset.
TEST(OxygenFugacity, IsNotTheExactInverseOfTheIronSplit) {
  MeltInput m = worked_example_input();
  const redox::RedoxState split = test::iron_redox_state(m, Buffer::NNO);
  m.fe2o3_wt = split.fe2o3_wt;
  m.feo_wt = split.feo_wt;
  const redox::RedoxState back = test::oxygen_fugacity_state(m);
  // The split was made at an offset of 0 from NNO, so 0.0377 is the whole mismatch between the two
  // calculations. Making the two use the same structure or weights would change this figure.
  EXPECT_TRUE(RoundsTo("0.0377", back.delta_nno));
  EXPECT_TRUE(RoundsTo("0.6942", back.delta_fmq));
}

TEST(OxygenFugacity, OffsetsDifferByTheBufferDifference) {
  for (int i = 0; i < varied_input_count; ++i) {
    SCOPED_TRACE(testing::Message() << "melt " << i);
    const redox::RedoxState s = test::oxygen_fugacity_state(varied_input(i));
    EXPECT_TRUE(std::isfinite(s.log_fo2));
    // Both offsets are taken from the same log fO2, which cancels in their difference and leaves
    // only the buffers. In the worked example 0.012727 - 0.669296 = -0.656569, which is FMQ minus
    // NNO. The tolerance covers the rounding of the subtractions.
    EXPECT_NEAR(s.delta_nno - s.delta_fmq, s.log_fo2_fmq - s.log_fo2_nno, 1e-14);
  }
}

// A negative oxide makes the ratio and the fourth root negative; the fourth power is formed
// before the logarithm, so the fugacity stays finite.
TEST(OxygenFugacity, NegativeIronOxideGivesFiniteFugacity) {
  // One oxide is negated at a time, because with both negative the ratio would be positive again
  // and the case would go untested.
  for (const bool negative_ferric : {true, false}) {
    MeltInput m = worked_example_input();
    (negative_ferric ? m.fe2o3_wt : m.feo_wt) *= -1.0;
    const redox::RedoxState s = test::oxygen_fugacity_state(m);
    EXPECT_LT(s.ferrous_ferric_ratio, 0.0);
    EXPECT_TRUE(std::isfinite(s.log_fo2));
    EXPECT_TRUE(std::isfinite(s.delta_nno));
    EXPECT_TRUE(std::isfinite(s.delta_fmq));
  }
}

// All iron ferric is infinitely oxidised, all ferrous infinitely reduced.
TEST(OxygenFugacity, MissingIronOxideGivesInfiniteOffsets) {
  const double infinity = std::numeric_limits<double>::infinity();
  MeltInput ferric = worked_example_input();
  ferric.feo_wt = 0.0;
  // Without FeO the ratio Fe2+/Fe3+ is 0, and fO2 varies with its inverse fourth power, so the
  // logarithm is infinite. Subtracting a finite buffer value leaves it so.
  EXPECT_EQ(oxygen_fugacity(ferric).delta_nno, infinity);
  MeltInput ferrous = worked_example_input();
  ferrous.fe2o3_wt = 0.0;
  // Without Fe2O3 the ratio is infinite instead, fO2 falls to 0 and its logarithm to minus
  // infinity.
  EXPECT_EQ(oxygen_fugacity(ferrous).delta_fmq, -infinity);
}

// With both oxides at zero the ratio is 0 / 0, unlike the case of a single missing oxide, and the
// NaN must reach both offsets instead of turning into an infinity. The 0 K melt has iron, so there
// the NaN comes from the temperature alone.
TEST(OxygenFugacity, DegenerateInputsGiveNan) {
  MeltInput cold = worked_example_input();
  cold.temperature_k = 0.0;
  MeltInput no_iron = worked_example_input();
  no_iron.fe2o3_wt = 0.0;
  no_iron.feo_wt = 0.0;
  for (const MeltInput& m : {cold, no_iron}) {
    const redox::RedoxState s = test::oxygen_fugacity_state(m);
    EXPECT_TRUE(std::isnan(s.delta_nno));
    EXPECT_TRUE(std::isnan(s.delta_fmq));
  }
}

TEST(OxygenFugacity, LeavesTheInputUnchanged) {
  MeltInput m = worked_example_input();
  m.pressure_kbar = 3.3;
  const MeltInput before = m;
  const redox::RedoxState s = test::oxygen_fugacity_state(m);
  // Comparing the bytes covers all fields at once, so a field added to the input later is checked
  // too.
  EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
  EXPECT_EQ(m.pressure_kbar, 3.3);
  // Exact equality ties the constant to the temperature and the kbar pressure as typed.
  EXPECT_EQ(s.evaluation.k20, model::equilibrium_constant_k20(m.temperature_k, m.pressure_kbar));
}

}  // namespace
}  // namespace meltredox::console
