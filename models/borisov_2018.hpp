#pragma once

#include "models/anhydrous_melt.hpp"

// Borisov, Behrens & Holtz (2018), eq. 4: log10(XFeO1.5/XFeO) = 0.207 log10 fO2 + 4633.3/T − 1.852
// − 0.445 XSiO2 − 0.900 XTiO2 + 1.532 XMgO + 0.314 XCaO + 2.030 XNa2O + 3.355 XK2O − 4.851 XP2O5
// − 3.081 XSiO2 XAl2O3 − 4.370 XSiO2 XMgO, X normalised over nine oxides (MnO left out, all iron
// as FeO*), T in K, fO2 in bar. XFeO1.5/XFeO is Fe3+/Fe2+ itself.
//
// A 1-atm calibration: the pressure is taken for a uniform signature and ignored.
// Fe3+/ΣFe is molar; log_fo2 is log10 fO2 (bar). Nothing is checked: non-finite inputs give NaN,
// and a ferric fraction of 0 or 1 gives −∞ or +∞, outside [0, 1] NaN.
namespace meltredox::models::borisov18 {

double ferric_fraction(const AnhydrousMelt& melt, double temperature_k, double pressure_kbar,
                       double log_fo2);

double log_fo2(const AnhydrousMelt& melt, double temperature_k, double pressure_kbar,
               double ferric_fraction);

}  // namespace meltredox::models::borisov18
