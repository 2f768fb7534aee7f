#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/record_calculations.hpp"
#include "model/buffers.hpp"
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

TEST(IronRedoxState, WorkedExampleAtNno) {
  const redox::RedoxState s = test::iron_redox_state(worked_example_input(), Buffer::NNO);
  EXPECT_TRUE(RoundsTo("-7.692016", s.log_fo2));
  EXPECT_EQ(s.log_fo2, s.log_fo2_nno);
  EXPECT_TRUE(RoundsTo("5.751154", s.ferrous_ferric_ratio));
  EXPECT_TRUE(RoundsTo("1.619161", s.fe2o3_wt));
  EXPECT_TRUE(RoundsTo("8.380839", s.feo_wt));
  // The structure sees all iron as FeO, whatever the fugacity.
  EXPECT_EQ(s.evaluation.oxide_mole[composition::Oxide::Fe2O3], 0.0);
  EXPECT_TRUE(RoundsTo("1.140555", s.evaluation.cation_total));
  EXPECT_TRUE(RoundsTo("0.5534715", s.evaluation.redox_denominator));
}

TEST(IronRedoxState, WorkedExampleAtOtherOffsets) {
  const struct {
    double delta_nno;
    const char* fe2o3_wt;
  } cases[] = {{-2.0, "0.575769"},
               {-1.0, "0.979965"},
               {1.0, "2.557087"},
               {2.0, "3.792466"},
               {4.0, "6.589335"}};
  for (const auto& c : cases) {
    MeltInput m = worked_example_input();
    m.delta_nno = c.delta_nno;
    EXPECT_TRUE(RoundsTo(c.fe2o3_wt, test::iron_redox_state(m, Buffer::NNO).fe2o3_wt))
        << c.delta_nno;
  }
}

// The published FMQ offset of NNO at 1473.15 K and 1 kbar gives the same split.
TEST(IronRedoxState, WorkedExampleAtFmq) {
  MeltInput m = worked_example_input();
  m.delta_fmq = 0.656569;
  const redox::RedoxState s = test::iron_redox_state(m, Buffer::FMQ);
  EXPECT_TRUE(RoundsTo("1.619161", s.fe2o3_wt));
  EXPECT_TRUE(RoundsTo("8.380839", s.feo_wt));
}

// An offset d from NNO is the offset d + NNO - FMQ from FMQ: the same fugacity and the same
// split, to rounding.
TEST(IronRedoxState, NnoAndFmqOffsetsAgree) {
  for (int i = 0; i < varied_input_count; ++i) {
    for (const double d : {-3.0, 0.0, 1.5}) {
      MeltInput m = varied_input(i);
      SCOPED_TRACE(testing::Message() << "melt " << i << ", offset " << d);
      m.delta_nno = d;
      m.delta_fmq = d + (model::log_fo2_nno(m.temperature_k, m.pressure_kbar) -
                         model::log_fo2_fmq(m.temperature_k, m.pressure_kbar));
      const redox::RedoxState nno = test::iron_redox_state(m, Buffer::NNO);
      const redox::RedoxState fmq = test::iron_redox_state(m, Buffer::FMQ);
      EXPECT_NEAR(fmq.log_fo2, nno.log_fo2, 1e-14);
      EXPECT_NEAR(fmq.fe2o3_wt, nno.fe2o3_wt, 1e-13);
      EXPECT_NEAR(fmq.feo_wt, nno.feo_wt, 1e-13);
      EXPECT_NEAR(nno.delta_nno - nno.delta_fmq, nno.log_fo2_fmq - nno.log_fo2_nno, 1e-14);
    }
  }
}

// Nothing but the final step depends on fO2, and Fe2+/Fe3+ goes with fO2^(-1/4): four log
// units are a factor 10. The two oxides always add up to the total typed.
TEST(IronRedoxState, RatioScalesWithTheFourthRootOfFugacity) {
  for (int i = 0; i < varied_input_count; ++i) {
    SCOPED_TRACE(testing::Message() << "melt " << i);
    MeltInput m = varied_input(i);
    m.delta_nno = 0.5;
    const redox::RedoxState base = test::iron_redox_state(m, Buffer::NNO);
    m.delta_nno = 4.5;
    const redox::RedoxState oxidised = test::iron_redox_state(m, Buffer::NNO);
    m.delta_nno = -3.5;
    const redox::RedoxState reduced = test::iron_redox_state(m, Buffer::NNO);
    EXPECT_NEAR(oxidised.ferrous_ferric_ratio * 10.0 / base.ferrous_ferric_ratio, 1.0, 1e-14);
    EXPECT_NEAR(reduced.ferrous_ferric_ratio / (10.0 * base.ferrous_ferric_ratio), 1.0, 1e-14);
    for (const redox::RedoxState* s : {&base, &oxidised, &reduced}) {
      EXPECT_NEAR(s->fe2o3_wt + s->feo_wt, m.feo_total_wt, 2e-15 * m.feo_total_wt);
      EXPECT_GT(s->fe2o3_wt, 0.0);
      EXPECT_GT(s->feo_wt, 0.0);
    }
  }
}

// The total is divided with the weights 80 and 72, not with the molar masses: at a ratio of 1
// Fe2O3 is 80/152 of it.
TEST(IronRedoxState, SplitAtUnitRatioUsesTheFixedWeights) {
  MeltInput m = worked_example_input();
  const double ratio_at_nno = test::iron_redox_state(m, Buffer::NNO).ferrous_ferric_ratio;
  m.delta_nno = 4.0 * std::log10(ratio_at_nno);
  const redox::RedoxState s = test::iron_redox_state(m, Buffer::NNO);
  EXPECT_NEAR(s.ferrous_ferric_ratio, 1.0, 1e-14);
  EXPECT_TRUE(RoundsTo("5.263158", s.fe2o3_wt));
  EXPECT_TRUE(RoundsTo("4.736842", s.feo_wt));
}

TEST(IronRedoxState, NoIronGivesNoOxides) {
  MeltInput m = worked_example_input();
  m.feo_total_wt = 0.0;
  for (const Buffer buffer : {Buffer::NNO, Buffer::FMQ}) {
    const redox::RedoxState s = test::iron_redox_state(m, buffer);
    EXPECT_EQ(s.fe2o3_wt, 0.0);
    EXPECT_EQ(s.feo_wt, 0.0);
  }
}

// The typed pressure is left as typed; the model sees it in bar, the buffers in kbar.
TEST(IronRedoxState, LeavesTheInputUnchanged) {
  for (const Buffer buffer : {Buffer::NNO, Buffer::FMQ}) {
    MeltInput m = worked_example_input();
    m.pressure_kbar = 2.7;
    m.delta_nno = 0.3;
    m.delta_fmq = -0.4;
    const MeltInput before = m;
    const redox::RedoxState s = test::iron_redox_state(m, buffer);
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
    EXPECT_EQ(m.pressure_kbar, 2.7);
    EXPECT_EQ(s.evaluation.k18, model::equilibrium_constant_k18(m.temperature_k, m.pressure_kbar));
    EXPECT_EQ(s.evaluation.k19, model::equilibrium_constant_k19(m.temperature_k, m.pressure_kbar));
    EXPECT_EQ(s.log_fo2_nno, model::log_fo2_nno(m.temperature_k, 2.7));
  }
}

// Outside the model's range the results are not numbers, without a fault: at 0 K the buffers
// and the constants are undefined; an empty composition has no mole fractions.
TEST(IronRedoxState, DegenerateInputsGiveNan) {
  MeltInput cold = worked_example_input();
  cold.temperature_k = 0.0;
  MeltInput empty;
  empty.temperature_k = 1473.15;
  empty.pressure_kbar = 1.0;
  for (const MeltInput& m : {cold, empty}) {
    const redox::RedoxState s = test::iron_redox_state(m, Buffer::NNO);
    EXPECT_TRUE(std::isnan(s.ferrous_ferric_ratio));
    EXPECT_TRUE(std::isnan(s.fe2o3_wt));
    EXPECT_TRUE(std::isnan(s.feo_wt));
  }
}

// Without silica the melt is all free oxygen and the split stays finite and complete.
TEST(IronRedoxState, SilicaFreeMeltStillSplitsTheIron) {
  MeltInput m = worked_example_input();
  m.sio2_wt = 0.0;
  const redox::RedoxState s = test::iron_redox_state(m, Buffer::NNO);
  EXPECT_TRUE(std::isfinite(s.ferrous_ferric_ratio));
  EXPECT_NEAR(s.fe2o3_wt + s.feo_wt, 10.0, 1e-14);
}

}  // namespace
}  // namespace meltredox::console
