/*
 * Runs the model for one melt in either direction: from an oxygen fugacity to the iron split, or
 * from the iron's oxidation to the fugacity. The checked calls first look for a problem in the
 * inputs, then turn the melt into oxide weights, solve, and copy the state into a Result whose
 * numbers are tested for finiteness. The unchecked ones share the solve and the copy but skip both
 * tests. Refused input comes back as a status in the Result.
 */
#include "meltredox/calculate.hpp"

#include <cmath>

#include "composition/oxide_table.hpp"
#include "redox/first_problem.hpp"
#include "redox/oxide_weights.hpp"
#include "redox/redox_state.hpp"

namespace meltredox {
inline namespace v1 {

namespace {

// FeOT with a molar Fe3+/ΣFe φ as Fe2O3 and FeO with the iron conserved: of n = FeOT / M(FeO)
// moles of iron, φ n form Fe2O3 (M(Fe2O3) / 2 per iron) and (1 - φ) n form FeO.
struct IronWeights {
  double fe2o3_wt;
  double feo_wt;
};

// A split passes through as given. Otherwise FeOT 10 with a ferric fraction of 0.2 gives FeO 8 and
// Fe2O3 2 × 1.111, about 2.22: more than the 2 taken away, because of the added oxygen.
IronWeights iron_weights(const Iron& iron) {
  if (iron.form == IronForm::split) {
    return {iron.fe2o3_wt, iron.feo_wt};
  }
  constexpr double ferric_per_ferrous_mass =
      composition::oxide_molar_mass[static_cast<std::size_t>(composition::Oxide::Fe2O3)] /
      (2.0 * composition::oxide_molar_mass[static_cast<std::size_t>(composition::Oxide::FeO)]);
  return {(iron.feot_wt * iron.fe3_fet) * ferric_per_ferrous_mass,
          iron.feot_wt * (1.0 - iron.fe3_fet)};
}

Status status_of(solvers::NewtonOutcome outcome) {
  switch (outcome) {
    case solvers::NewtonOutcome::converged:
      return Status::converged;
    case solvers::NewtonOutcome::step_limit:
      return Status::step_limit;
    case solvers::NewtonOutcome::vanishing_derivative:
      return Status::vanishing_derivative;
  }
  // An outcome outside the cases above is reported as not_finite.
  return Status::not_finite;
}

Result refused(const Problem& problem) {
  Result r;
  r.status = Status::invalid_input;
  r.problem = problem;
  return r;
}

// Every number of the state, and the status of its polymerisation solve.
Result unchecked_result_of(const redox::RedoxState& s) {
  Result r;
  const redox::RedoxEvaluation& e = s.evaluation;
  r.newton_steps = e.newton.steps;
  r.fe2o3_wt = s.fe2o3_wt;
  r.feo_wt = s.feo_wt;
  r.fe3_fet = s.ferric_fraction;
  r.ferrous_ferric_ratio = s.ferrous_ferric_ratio;
  r.log_fo2 = s.log_fo2;
  r.log_fo2_nno = s.log_fo2_nno;
  r.log_fo2_fmq = s.log_fo2_fmq;
  r.delta_nno = s.delta_nno;
  r.delta_fmq = s.delta_fmq;
  r.k_pol = e.k_pol;
  r.o_bridging = e.species.o_bridging;
  r.o_non_bridging = e.species.o_non_bridging;
  r.o_free = e.species.o_free;
  r.hydroxyl = e.hydroxyl;
  r.structural_term = e.structural_term;
  r.k18 = e.k18;
  r.k19 = e.k19;
  r.k20 = e.k20;
  r.k21 = e.k21;
  r.status = status_of(e.newton.outcome);
  return r;
}

// One number that is not finite discards them all, and the solver's status with them; only the
// step count survives. With finite numbers a status such as step_limit is kept, so numbers alone
// do not show convergence.
Result result_of(const redox::RedoxState& s) {
  const Result r = unchecked_result_of(s);
  // Built from the shared member list, so a number added there is tested here too.
  const double numbers[] = {
#define MELTREDOX_NUMBER(member, ...) r.member,
      MELTREDOX_RESULT_NUMBERS(MELTREDOX_NUMBER)
#undef MELTREDOX_NUMBER
  };
  for (const double x : numbers) {
    if (!std::isfinite(x)) {
      Result failed;
      failed.status = Status::not_finite;
      failed.problem = {Quantity::none, ProblemKind::result_not_finite};
      failed.newton_steps = r.newton_steps;
      return failed;
    }
  }
  return r;
}

Result split_checked(const Melt& melt, const Iron& iron, const Conditions& at,
                     const Fugacity& fugacity) {
  if (const Problem p = redox::first_problem(melt, iron, at, fugacity);
      p.kind != ProblemKind::none) {
    return refused(p);
  }
  // All the iron goes in as FeO with no Fe2O3, and split_iron divides it according to the buffer
  // and offset.
  return result_of(redox::split_iron(redox::oxide_weights(melt, 0.0, iron.feot_wt),
                                     at.temperature_k, at.pressure_kbar, fugacity.buffer,
                                     fugacity.offset));
}

Result fugacity_checked(const Melt& melt, const Iron& iron, const Conditions& at) {
  if (const Problem p = redox::first_problem(melt, iron, at, std::nullopt);
      p.kind != ProblemKind::none) {
    return refused(p);
  }
  // Comes after the check, so the iron is converted only once first_problem has accepted it.
  const IronWeights weights = iron_weights(iron);
  return result_of(
      redox::equilibrium_fugacity(redox::oxide_weights(melt, weights.fe2o3_wt, weights.feo_wt),
                                  at.temperature_k, at.pressure_kbar));
}

}  // namespace

Result iron_split(const Melt& melt, double feot_wt, const Conditions& conditions,
                  const Fugacity& fugacity) {
  return split_checked(melt, Iron::total(feot_wt), conditions, fugacity);
}

Result oxygen_fugacity(const Melt& melt, const Iron& iron, const Conditions& conditions) {
  return fugacity_checked(melt, iron, conditions);
}

// For inputs already validated: nothing is refused here, and the status tells only how the Newton
// solve ended, so the numbers beside it may be infinite or NaN.
Result iron_split_unchecked(const Melt& melt, double feot_wt, const Conditions& conditions,
                            const Fugacity& fugacity) {
  return unchecked_result_of(redox::split_iron(redox::oxide_weights(melt, 0.0, feot_wt),
                                               conditions.temperature_k, conditions.pressure_kbar,
                                               fugacity.buffer, fugacity.offset));
}

Result oxygen_fugacity_unchecked(const Melt& melt, double fe2o3_wt, double feo_wt,
                                 const Conditions& conditions) {
  return unchecked_result_of(
      redox::equilibrium_fugacity(redox::oxide_weights(melt, fe2o3_wt, feo_wt),
                                  conditions.temperature_k, conditions.pressure_kbar));
}

// A given fugacity selects the split, and then only iron.feot_wt enters the solve; without one,
// the iron's own oxidation is what the fugacity is computed from.
Result calculate(const Melt& melt, const Iron& iron, const Conditions& conditions,
                 const std::optional<Fugacity>& fugacity) {
  return fugacity ? split_checked(melt, iron, conditions, *fugacity)
                  : fugacity_checked(melt, iron, conditions);
}

}  // namespace v1
}  // namespace meltredox
