#include <gtest/gtest.h>

#include "models/frost_1991_buffers.hpp"

namespace meltredox::models {
namespace {

constexpr double one_bar = 0.001;  // kbar

// At 1 bar the pressure term vanishes and each buffer is Frost's A/T + B.
TEST(FrostBuffers, PublishedValuesAtOneBar) {
  EXPECT_NEAR(log_fo2_qfm_frost91(1473.15, one_bar), -25096.3 / 1473.15 + 8.735, 1e-14);
  EXPECT_NEAR(log_fo2_qfm_frost91(1473.15, one_bar), -8.30081, 1e-5);
  EXPECT_NEAR(log_fo2_nno_frost91(1473.15, one_bar), -24930.0 / 1473.15 + 9.36, 1e-14);
  EXPECT_NEAR(log_fo2_nno_frost91(1473.15, one_bar), -7.56292, 1e-5);
  EXPECT_NEAR(log_fo2_qfm_frost91(800.0, one_bar), -26455.3 / 800.0 + 10.344, 1e-14);
}

TEST(FrostBuffers, PressureTermInBar) {
  // 1 kbar is 999 bar above the reference pressure: C × 999 / T.
  EXPECT_NEAR(log_fo2_qfm_frost91(1473.15, 1.0) - log_fo2_qfm_frost91(1473.15, one_bar),
              0.110 * 999.0 / 1473.15, 1e-13);
  EXPECT_NEAR(log_fo2_nno_frost91(1473.15, 1.0) - log_fo2_nno_frost91(1473.15, one_bar),
              0.046 * 999.0 / 1473.15, 1e-13);
}

TEST(FrostBuffers, QuartzBranchFollowsTheAlphaBetaTransition) {
  // 573 °C at zero pressure, 25 K higher per kbar.
  EXPECT_NEAR(alpha_beta_quartz_temperature_k(0.0), 846.15, 1e-12);
  EXPECT_NEAR(alpha_beta_quartz_temperature_k(1.0), 871.15, 1e-12);

  const auto alpha = [](double t, double p_kbar) {
    return -26455.3 / t + 10.344 + 0.092 * (1000.0 * p_kbar - 1.0) / t;
  };
  const auto beta = [](double t, double p_kbar) {
    return -25096.3 / t + 8.735 + 0.110 * (1000.0 * p_kbar - 1.0) / t;
  };
  // 860 K: β-quartz at 1 bar, still α-quartz at 1 kbar where the transition lies at 871.15 K.
  EXPECT_NEAR(log_fo2_qfm_frost91(860.0, one_bar), beta(860.0, one_bar), 1e-13);
  EXPECT_NEAR(log_fo2_qfm_frost91(860.0, 1.0), alpha(860.0, 1.0), 1e-13);
  EXPECT_NEAR(log_fo2_qfm_frost91(880.0, 1.0), beta(880.0, 1.0), 1e-13);
  // Either side of the transition the branches agree to within a few hundredths.
  const double t = alpha_beta_quartz_temperature_k(one_bar);
  EXPECT_NEAR(log_fo2_qfm_frost91(t - 1e-9, one_bar), log_fo2_qfm_frost91(t, one_bar), 0.05);
}

}  // namespace
}  // namespace meltredox::models
