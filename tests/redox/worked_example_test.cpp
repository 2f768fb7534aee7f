// The worked examples through the calculations the console calls, every intermediate to the
// published seven digits.

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "app/record_calculations.hpp"
#include "meltredox/version.hpp"
#include "tests/redox/model_state.hpp"
#include "tests/redox/worked_example_input.hpp"

namespace {

using meltredox::Buffer;
using meltredox::console::MeltInput;
using meltredox::redox::RedoxState;

// The published figures have seven significant digits.
void expect_seven_digits(double actual, double expected, const char* what) {
  // The tolerance is relative: 5.751154 may be off by about 2.9e-6, and 1.126163 by about 5.6e-7,
  // half a unit of its last digit. Without fabs a negative log fO2 would give a negative
  // tolerance, which no value meets. An expected 0 would demand an exact match.
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 5e-7) << what;
}

TEST(WorkedExample, IronSplitAtNnoOfTheWorkedBasalt) {
  const RedoxState s =
      meltredox::test::iron_redox_state(meltredox::test::worked_example_input(), Buffer::NNO);
  const meltredox::redox::RedoxEvaluation& e = s.evaluation;
  expect_seven_digits(s.log_fo2, -7.692016, "log fO2");
  expect_seven_digits(e.gross_cation_total, 1.152522, "cation total before hydroxyl");
  expect_seven_digits(e.hydroxyl, 0.01196748, "hydroxyl");
  expect_seven_digits(e.species.o_free, 0.02290308, "O2-");
  expect_seven_digits(e.structural_term, 0.006756649, "structural term");
  expect_seven_digits(e.anion_total, 0.04162721, "anion total");
  expect_seven_digits(e.cation_total, 1.140555, "net cation total");
  expect_seven_digits(e.free_oxygen_fraction, 0.5501950, "free-oxygen fraction");
  expect_seven_digits(e.k18, 25.06857, "K18");
  expect_seven_digits(e.k19, 131.4246, "K19");
  expect_seven_digits(e.k20, 0.1285991, "K20");
  expect_seven_digits(e.k21, 1.126163, "K21");
  expect_seven_digits(e.redox_denominator, 0.5534715, "denominator");
  expect_seven_digits(s.ferrous_ferric_ratio, 5.751154, "Fe2+/Fe3+");
  // The two weights share out the typed total as FeO and Fe2O3 by mass: 1.619161 + 8.380839 = 10.
  expect_seven_digits(s.fe2o3_wt, 1.619161, "Fe2O3");
  expect_seven_digits(s.feo_wt, 8.380839, "FeO");
  expect_seven_digits(e.k_pol, 0.01016175, "k_pol");
  expect_seven_digits(e.species_before_hydroxyl.o_non_bridging, 0.9496668, "O- before hydroxyl");
  EXPECT_EQ(e.newton.outcome, meltredox::solvers::NewtonOutcome::converged);
  // The step count pins the solver's path as well as its root: another starting value or stopping
  // rule can reach the same digits and still fail here.
  EXPECT_EQ(e.newton.steps, 4);
}

TEST(WorkedExample, TheSameSplitAtTheEquivalentFmqOffset) {
  MeltInput m = meltredox::test::worked_example_input();
  // The distance between the two buffers at this temperature and pressure, -7.692016 + 8.348586,
  // or about 0.65657. FMQ plus this offset is therefore the fugacity of NNO, and the iron must
  // split as in the test above.
  m.delta_fmq = 0.656569;
  const RedoxState s = meltredox::test::iron_redox_state(m, Buffer::FMQ);
  expect_seven_digits(s.fe2o3_wt, 1.619161, "Fe2O3");
  expect_seven_digits(s.feo_wt, 8.380839, "FeO");
}

TEST(WorkedExample, OxygenFugacityOfTheWorkedBasaltWithItsIronSplit) {
  MeltInput m = meltredox::test::worked_example_input();
  m.fe2o3_wt = 1.6;
  m.feo_wt = 8.4;
  const RedoxState s = meltredox::test::oxygen_fugacity_state(m);
  expect_seven_digits(s.ferrous_ferric_ratio, 5.834511, "Fe2+/Fe3+");
  expect_seven_digits(s.evaluation.hydroxyl, 0.01199213, "hydroxyl");
  expect_seven_digits(s.log_fo2, -7.679290, "log fO2");
  expect_seven_digits(s.log_fo2_nno, -7.692016, "NNO");
  expect_seven_digits(s.log_fo2_fmq, -8.348586, "FMQ");
  // The offset is a small difference of two close logarithms, -7.679290 + 7.692016. Its tolerance
  // is about 6e-9 against 4e-6 for log fO2 itself, so this line is much the stricter check of the
  // fugacity relative to its buffer.
  expect_seven_digits(s.delta_nno, 0.01272650, "DNNO");
  expect_seven_digits(s.delta_fmq, 0.6692957, "DFMQ");
}

TEST(WorkedExample, ReportsItsVersionAndNamesTheNewtonOutcomes) {
  // The string_view makes this a comparison of characters, not of pointers.
  EXPECT_EQ(meltredox::version, std::string_view(MELTREDOX_VERSION));
  // The names are matched letter for letter, so renaming an outcome's text fails here even if the
  // enumerator stays.
  EXPECT_EQ(meltredox::solvers::to_string(meltredox::solvers::NewtonOutcome::converged),
            "converged");
  EXPECT_EQ(meltredox::solvers::to_string(meltredox::solvers::NewtonOutcome::step_limit),
            "step_limit");
  EXPECT_EQ(meltredox::solvers::to_string(meltredox::solvers::NewtonOutcome::vanishing_derivative),
            "vanishing_derivative");
}

}  // namespace
