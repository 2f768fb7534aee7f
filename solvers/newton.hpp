#pragma once

#include <cmath>
#include <string_view>

namespace meltredox::solvers {

// How a Newton iteration ended. The caller decides what to tell the user; the solver prints
// nothing.
enum class NewtonOutcome {
  converged,             // residual and last step both below the tolerance (or a NaN stopped it)
  step_limit,            // 60 steps taken without convergence; the root is the 60th estimate
  vanishing_derivative,  // 1 + |f'| == 1 at the current estimate; the root is that estimate
};

// The outcome's name, as the batch program writes it in its `solver` column.
constexpr std::string_view to_string(NewtonOutcome outcome) {
  switch (outcome) {
    case NewtonOutcome::converged:
      return "converged";
    case NewtonOutcome::step_limit:
      return "step_limit";
    case NewtonOutcome::vanishing_derivative:
      return "vanishing_derivative";
  }
  return "unknown";
}

struct NewtonResult {
  double root;
  NewtonOutcome outcome;
  int steps;  // Newton steps taken
};

inline constexpr int newton_step_limit = 60;
inline constexpr double newton_tolerance = 1e-8;

// Newton's method from `x`. `function(x, value, derivative)` stores f(x) and f'(x).
// Convergence needs both a residual and a step strictly below the tolerance, measured after the
// step; a NaN fails both comparisons and so ends the iteration after one step. (Historically
// DNEWT.)
template <class Function>
NewtonResult newton_solve(Function&& function, double x) {
  double value = 0.0;
  double derivative = 0.0;
  function(x, value, derivative);
  int remaining = newton_step_limit;
  int steps = 0;
  for (;;) {
    if (1.0 + std::fabs(derivative) == 1.0) {
      return {x, NewtonOutcome::vanishing_derivative, steps};
    }
    const double x_new = x - value / derivative;
    function(x_new, value, derivative);
    ++steps;
    if (!(std::fabs(value) >= newton_tolerance || std::fabs(x_new - x) >= newton_tolerance)) {
      return {x_new, NewtonOutcome::converged, steps};
    }
    remaining = remaining - 1;
    x = x_new;
    if (remaining == 0) {
      return {x, NewtonOutcome::step_limit, steps};
    }
  }
}

}  // namespace meltredox::solvers
