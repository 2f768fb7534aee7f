#include "solvers/newton.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace meltredox::model {
namespace {

// A synthetic equation that records every point at which the iteration evaluates it.
struct RecordedFunction {
  std::function<void(double, double&, double&)> function;
  std::vector<double> points;

  solvers::NewtonResult solve(double start) {
    return solvers::newton_solve(
        [this](double x, double& value, double& derivative) {
          points.push_back(x);
          function(x, value, derivative);
        },
        start);
  }
};

// f = c and f' = 1e8 everywhere: each step is c * 1e-8, far below the tolerance, and the
// residual stays c. Only a residual strictly below 1e-8 may stop the iteration.
TEST(Newton, ResidualMustBeStrictlyBelowTolerance) {
  const double just_below = std::nextafter(1e-8, 0.0);
  RecordedFunction below{[&](double, double& f, double& d) { f = just_below, d = 1e8; }, {}};
  const solvers::NewtonResult converged = below.solve(1.0);
  EXPECT_EQ(converged.outcome, solvers::NewtonOutcome::converged);
  EXPECT_EQ(converged.steps, 1);
  EXPECT_EQ(converged.root, 1.0 - just_below / 1e8);

  RecordedFunction at{[](double, double& f, double& d) { f = 1e-8, d = 1e8; }, {}};
  const solvers::NewtonResult limited = at.solve(1.0);
  EXPECT_EQ(limited.outcome, solvers::NewtonOutcome::step_limit);
}

// From 0 the first step is exactly 1e-8 and lands on the root; a step of exactly the tolerance
// does not count as converged, so a second, zero step is taken.
TEST(Newton, StepMustBeStrictlyBelowTolerance) {
  for (const double first_residual : {-1e-8, -std::nextafter(1e-8, 0.0)}) {
    const bool first_step_small = first_residual != -1e-8;
    SCOPED_TRACE(first_step_small ? "step just below the tolerance" : "step of the tolerance");
    RecordedFunction f{[&](double x, double& value, double& derivative) {
                         value = x == 0.0 ? first_residual : 0.0;
                         derivative = 1.0;
                       },
                       {}};
    const solvers::NewtonResult result = f.solve(0.0);
    EXPECT_EQ(result.outcome, solvers::NewtonOutcome::converged);
    EXPECT_EQ(result.steps, first_step_small ? 1 : 2);
    EXPECT_EQ(result.root, -first_residual);
  }
}

// An equation without a real root (x^2 + 1) never converges: 60 steps, 61 evaluations, and the
// result is the 60th estimate, the last point evaluated.
TEST(Newton, StepLimitReturnsTheSixtiethEstimate) {
  RecordedFunction f{[](double x, double& value, double& derivative) {
                       value = x * x + 1.0;
                       derivative = 2.0 * x;
                     },
                     {}};
  const solvers::NewtonResult result = f.solve(0.5);
  EXPECT_EQ(result.outcome, solvers::NewtonOutcome::step_limit);
  EXPECT_EQ(result.steps, solvers::newton_step_limit);
  ASSERT_EQ(f.points.size(), 61u);
  EXPECT_EQ(f.points.front(), 0.5);
  EXPECT_EQ(result.root, f.points.back());
}

// 1 + |f'| == 1 is the test, so a derivative below half an ulp of 1 counts as zero.
TEST(Newton, VanishingDerivativeAtTheStartReturnsTheStartingValue) {
  for (const double derivative : {0.0, -0.0, 1e-17, -1e-17}) {
    SCOPED_TRACE(derivative);
    RecordedFunction f{[&](double, double& value, double& d) { value = 1.0, d = derivative; }, {}};
    const solvers::NewtonResult result = f.solve(0.75);
    EXPECT_EQ(result.outcome, solvers::NewtonOutcome::vanishing_derivative);
    EXPECT_EQ(result.root, 0.75);
    EXPECT_EQ(result.steps, 0);
    EXPECT_EQ(f.points.size(), 1u);
  }
  RecordedFunction small_but_usable{[](double x, double& value, double& d) {
                                      value = x - 2.0;
                                      d = 1e-15;
                                    },
                                    {}};
  EXPECT_NE(small_but_usable.solve(1.0).outcome, solvers::NewtonOutcome::vanishing_derivative);
}

// The derivative tested after a step is the one computed at the new estimate.
TEST(Newton, VanishingDerivativeLaterReturnsThatEstimate) {
  RecordedFunction f{[](double x, double& value, double& derivative) {
                       value = 1.0;
                       derivative = x == 2.0 ? 1.0 : 0.0;
                     },
                     {}};
  const solvers::NewtonResult result = f.solve(2.0);
  EXPECT_EQ(result.outcome, solvers::NewtonOutcome::vanishing_derivative);
  EXPECT_EQ(result.root, 1.0);
  EXPECT_EQ(result.steps, 1);
  EXPECT_EQ(f.points, (std::vector<double>{2.0, 1.0}));
}

TEST(Newton, ExactRootAtTheStartIsReturnedAfterOneStep) {
  RecordedFunction f{[](double x, double& value, double& derivative) {
                       value = x * x - 2.25;
                       derivative = 2.0 * x;
                     },
                     {}};
  const solvers::NewtonResult result = f.solve(1.5);
  EXPECT_EQ(result.outcome, solvers::NewtonOutcome::converged);
  EXPECT_EQ(result.root, 1.5);
  EXPECT_EQ(result.steps, 1);
  EXPECT_EQ(f.points, (std::vector<double>{1.5, 1.5}));
}

// A NaN fails both "continue" comparisons and passes the derivative test: one step, NaN out.
TEST(Newton, NanEndsAfterOneStep) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double start : {nan, 1.0}) {
    SCOPED_TRACE(start);
    RecordedFunction f{[&](double x, double& value, double& derivative) {
                         value = x + nan;
                         derivative = nan;
                       },
                       {}};
    const solvers::NewtonResult result = f.solve(start);
    EXPECT_TRUE(std::isnan(result.root));
    EXPECT_EQ(result.outcome, solvers::NewtonOutcome::converged);
    EXPECT_EQ(result.steps, 1);
    EXPECT_EQ(f.points.size(), 2u);
  }
}

}  // namespace
}  // namespace meltredox::model
