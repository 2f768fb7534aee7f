#pragma once

#include <string_view>
#include <vector>

#include "meltredox/export.hpp"
#include "meltredox/inputs.hpp"

namespace meltredox {
inline namespace v1 {

// The published Fe redox models that are set beside this one (docs/models.md): "KC91" (Kress &
// Carmichael 1991), "Borisov18" (Borisov, Behrens & Holtz 2018), "ONeill18" (O'Neill, Berry &
// Mallmann 2018) and "Putirka16" (Putirka 2016), in that order.
MELTREDOX_API std::vector<std::string_view> published_model_names();

// Molar Fe3+/ΣFe of a melt with total iron `feot_wt` (all iron as FeO) at log10 fO2 `log_fo2`
// after the named model (matched ignoring case), and its inverse, log10 fO2 of a measured
// Fe3+/ΣFe. The models are anhydrous: the melt's water is left out of their mole fractions.
// NaN for a name that is no model; the inputs are not checked (0 or 1 as Fe3+/ΣFe give -inf and
// +inf). Pressure in kbar; the three 1-atm models ignore it.
MELTREDOX_API double published_ferric_fraction(std::string_view model, const Melt& melt,
                                               double feot_wt, const Conditions& conditions,
                                               double log_fo2);
MELTREDOX_API double published_log_fo2(std::string_view model, const Melt& melt, double feot_wt,
                                       const Conditions& conditions, double fe3_fet);

// log10 fO2 of the QFM and NNO buffers as Frost (1991) gives them, the ones the Python
// petrology tools report offsets from (`DeltaQFM_Frost1991`).
MELTREDOX_API double log_fo2_qfm_frost91(const Conditions& conditions);
MELTREDOX_API double log_fo2_nno_frost91(const Conditions& conditions);

}  // namespace v1
}  // namespace meltredox
