/*
 * Checks the input of a calculation and reports what is wrong with it, in a fixed order:
 * conditions, oxides, fugacity and iron, then the composition as a whole. A single routine holds
 * the rules and hands each problem to a callback. validate collects them all, while first_problem
 * stops at the first, so the two cannot disagree on what comes first.
 */
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "meltredox/calculate.hpp"
#include "redox/first_problem.hpp"

namespace meltredox {
inline namespace v1 {

namespace {

// Calls `report(problem)` for every problem of the input in order, until it returns false.
template <class Report>
void check_input(const Melt& melt, const Iron& iron, const Conditions& conditions,
                 const std::optional<Fugacity>& fugacity, Report&& report) {
  bool go_on = true;
  const auto add = [&](Quantity quantity, ProblemKind kind) {
    // Once the callback has returned false, the short circuit keeps it from being called again,
    // although the remaining checks still run.
    go_on = go_on && report(Problem{quantity, kind});
  };
  // A content: a finite number, not below 0.
  const auto content = [&](Quantity quantity, double value) {
    if (!std::isfinite(value)) {
      add(quantity, ProblemKind::not_finite);
    } else if (value < 0.0) {
      add(quantity, ProblemKind::negative);
    }
  };

  const double t = conditions.temperature_k;
  if (!std::isfinite(t)) {
    add(Quantity::temperature, ProblemKind::not_finite);
  } else if (!(t > 0.0)) {
    add(Quantity::temperature, ProblemKind::temperature_not_positive);
  }
  const double p = conditions.pressure_kbar;
  if (!std::isfinite(p)) {
    add(Quantity::pressure, ProblemKind::not_finite);
  } else if (p < 0.0) {
    // A pressure of exactly 0 passes, as does 0.001; 0.0005 is refused by the next branch.
    add(Quantity::pressure, ProblemKind::negative);
  } else if (p > 0.0 && p < 0.001) {
    add(Quantity::pressure, ProblemKind::pressure_below_minimum);
  }

  // The order of the content list is the order in which oxide problems are reported.
  const std::pair<Quantity, double> oxides[] = {
#define MELTREDOX_CONTENT(member, quantity, ...) {Quantity::quantity, melt.member},
      MELTREDOX_MELT_CONTENTS(MELTREDOX_CONTENT)
#undef MELTREDOX_CONTENT
  };
  bool any_oxide = false;
  for (const auto& [quantity, value] : oxides) {
    content(quantity, value);
    // NaN and negative values count as present too, so a melt with one bad oxide is not also
    // called empty.
    any_oxide = any_oxide || value != 0.0;
  }

  bool any_iron = false;
  if (fugacity) {
    // Any byte fits the enumeration: one that is no buffer must not pass for FMQ.
    if (fugacity->buffer != Buffer::NNO && fugacity->buffer != Buffer::FMQ) {
      add(Quantity::offset, ProblemKind::unknown_buffer);
    }
    if (!std::isfinite(fugacity->offset)) {
      add(Quantity::offset, ProblemKind::not_finite);
    } else if (std::fabs(fugacity->offset) > max_buffer_offset) {
      // An offset exactly at the limit, on either side of the buffer, is accepted.
      add(Quantity::offset, ProblemKind::offset_out_of_range);
    }
    if (iron.form == IronForm::split) {
      add(Quantity::feot, ProblemKind::needs_total_iron);
    } else {
      content(Quantity::feot, iron.feot_wt);
      any_iron = iron.feot_wt != 0.0;
    }
  } else {
    switch (iron.form) {
      case IronForm::total:
        // Total iron alone fixes neither the fugacity nor the iron ratio, so there is nothing to
        // solve for.
        add(Quantity::none, ProblemKind::needs_iron_state);
        break;
      case IronForm::split:
        content(Quantity::fe2o3, iron.fe2o3_wt);
        content(Quantity::feo, iron.feo_wt);
        // content() lets 0 pass, but the ratio of FeO to Fe2O3 needs both, so an exact zero gets a
        // kind of its own. If both are zero, both are reported.
        if (iron.fe2o3_wt == 0.0) {
          add(Quantity::fe2o3, ProblemKind::zero_ferric_iron);
        }
        if (iron.feo_wt == 0.0) {
          add(Quantity::feo, ProblemKind::zero_ferrous_iron);
        }
        any_iron = iron.fe2o3_wt != 0.0 || iron.feo_wt != 0.0;
        break;
      case IronForm::ferric_fraction:
        content(Quantity::feot, iron.feot_wt);
        if (iron.feot_wt == 0.0) {
          add(Quantity::feot, ProblemKind::no_iron);
        }
        if (!std::isfinite(iron.fe3_fet)) {
          // The bounds are excluded: 0 would mean no Fe3+ and 1 no Fe2+, and neither has a finite
          // fugacity. A percentage such as 36 is caught here too.
          add(Quantity::fe3_fet, ProblemKind::not_finite);
        } else if (!(iron.fe3_fet > 0.0 && iron.fe3_fet < 1.0)) {
          add(Quantity::fe3_fet, ProblemKind::fraction_out_of_range);
        }
        any_iron = iron.feot_wt != 0.0;
        break;
    }
  }
  if (!any_oxide && !any_iron) {
    add(Quantity::none, ProblemKind::empty_composition);
  }
}

}  // namespace

std::vector<Problem> validate(const Melt& melt, const Iron& iron, const Conditions& conditions,
                              const std::optional<Fugacity>& fugacity) {
  std::vector<Problem> problems;
  check_input(melt, iron, conditions, fugacity, [&](const Problem& problem) {
    problems.push_back(problem);
    // Returning true asks for the next problem; an empty list means that no check failed.
    return true;
  });
  return problems;
}

}  // namespace v1

Problem redox::first_problem(const Melt& melt, const Iron& iron, const Conditions& conditions,
                             const std::optional<Fugacity>& fugacity) {
  // Stays as constructed when nothing is reported, and that is the answer for input with no
  // problem.
  Problem first;
  check_input(melt, iron, conditions, fugacity, [&](const Problem& problem) {
    first = problem;
    return false;
  });
  return first;
}

}  // namespace meltredox
