#pragma once

#include "models/anhydrous_melt.hpp"

// Putirka (2016), eq. 6b: ln(XFe2O3/XFeO) = −6.53 + 10813.8/T + 0.19 ln fO2
// + 12.4 (XNa2O + XK2O) − 3.44 XAl2O3/(XAl2O3 + XSiO2) + 4.15 XCaO, X the ten-oxide mole
// fractions (all iron as FeO*), T in K, fO2 in bar; Fe3+/Fe2+ = 2 XFe2O3/XFeO.
//
// A 1-atm calibration: the pressure is taken for a uniform signature and ignored.
// Fe3+/ΣFe is molar; log_fo2 is log10 fO2 (bar). Nothing is checked: non-finite inputs give NaN,
// and a ferric fraction of 0 or 1 gives −∞ or +∞, outside [0, 1] NaN.
namespace meltredox::models::putirka16 {

double ferric_fraction(const AnhydrousMelt& melt, double temperature_k, double pressure_kbar,
                       double log_fo2);

double log_fo2(const AnhydrousMelt& melt, double temperature_k, double pressure_kbar,
               double ferric_fraction);

}  // namespace meltredox::models::putirka16
