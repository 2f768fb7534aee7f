#pragma once

#include "models/anhydrous_melt.hpp"

// Kress & Carmichael (1991), eq. 7: ln(XFe2O3/XFeO) = a ln fO2 + b/T + c + Σ d_i X_i
// + e [1 − T0/T − ln(T/T0)] + f P/T + g (T − T0) P/T + h P²/T, with P in Pa, T in K, fO2 in bar
// and X the ten-oxide mole fractions (all iron as FeO*); Fe3+/Fe2+ = 2 XFe2O3/XFeO. The only one of
// the four published models with a pressure term.
//
// Fe3+/ΣFe is molar; log_fo2 is log10 fO2 (bar); pressure in kbar, as everywhere in the project.
// Nothing is checked: non-finite inputs give NaN, and a ferric fraction of 0 or 1 gives −∞ or +∞,
// outside [0, 1] NaN.
namespace meltredox::models::kc91 {

double ferric_fraction(const AnhydrousMelt& melt, double temperature_k, double pressure_kbar,
                       double log_fo2);

double log_fo2(const AnhydrousMelt& melt, double temperature_k, double pressure_kbar,
               double ferric_fraction);

}  // namespace meltredox::models::kc91
