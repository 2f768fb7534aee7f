#pragma once

#include <optional>
#include <vector>

#include "meltredox/export.hpp"
#include "meltredox/inputs.hpp"
#include "meltredox/result.hpp"

namespace meltredox {
inline namespace v1 {

// Every problem of an input, in the order the calculation would meet them; empty when the
// input can be computed. `fugacity` is given for the iron split and absent for the fugacity.
MELTREDOX_API std::vector<Problem> validate(const Melt& melt, const Iron& iron,
                                            const Conditions& conditions,
                                            const std::optional<Fugacity>& fugacity);

// Fe2O3 and FeO of a melt whose total iron (FeOT) is given, at an imposed oxygen fugacity.
// The melt structure is evaluated with all iron as FeO and the total divided with the model's
// fixed weights 80 and 72, so Fe2O3 + FeO = FeOT.
MELTREDOX_API Result iron_split(const Melt& melt, double feot_wt, const Conditions& conditions,
                                const Fugacity& fugacity);

// The oxygen fugacity at which the melt's iron is in equilibrium, the iron given as Fe2O3 and
// FeO, or as FeOT with a measured Fe3+/ΣFe (divided with the oxides' molar masses so that the
// iron is conserved: Fe2O3 = FeOT φ M(Fe2O3) / (2 M(FeO)), FeO = FeOT (1 - φ)).
MELTREDOX_API Result oxygen_fugacity(const Melt& melt, const Iron& iron,
                                     const Conditions& conditions);

// One of the two, as the input says: with a fugacity the iron split, without it the fugacity.
// Each call validates its input first: a refused input gives `invalid_input` with the first
// problem, a non-finite result `not_finite`; no result is ever reported as converged unless
// every number of it is finite.
MELTREDOX_API Result calculate(const Melt& melt, const Iron& iron, const Conditions& conditions,
                               const std::optional<Fugacity>& fugacity);

// The two calculations as the interactive console runs them: no input is checked, and every
// number is as the arithmetic gives it, an infinity or a NaN included; the status is that of the
// polymerisation solve (converged, step_limit or vanishing_derivative) whatever the numbers.
// The same bits as iron_split and oxygen_fugacity wherever those give a result.
MELTREDOX_API Result iron_split_unchecked(const Melt& melt, double feot_wt,
                                          const Conditions& conditions, const Fugacity& fugacity);
MELTREDOX_API Result oxygen_fugacity_unchecked(const Melt& melt, double fe2o3_wt, double feo_wt,
                                               const Conditions& conditions);

}  // namespace v1
}  // namespace meltredox
