#pragma once

#include "models/anhydrous_melt.hpp"

// O'Neill, Berry & Mallmann (2018), eq. 9a: log10(Fe3+/Fe2+) = 0.25 ΔQFM − 1.36 + 2.4 XCa
// + 2.0 XNa + 3.7 XK − 2.4 XP, X the single-cation fractions (SiO2, TiO2, AlO1.5, FeO*, MnO, MgO,
// CaO, NaO0.5, KO0.5, PO2.5), ΔQFM = log10 fO2 − (8.58 − 25050/T), the QFM the authors used
// (O'Neill 1987), not that of Frost (1991). T in K, fO2 in bar.
//
// A 1-atm calibration: the pressure is taken for a uniform signature and ignored.
// Fe3+/ΣFe is molar; log_fo2 is log10 fO2 (bar). Nothing is checked: non-finite inputs give NaN,
// and a ferric fraction of 0 or 1 gives −∞ or +∞, outside [0, 1] NaN.
namespace meltredox::models::oneill18 {

double ferric_fraction(const AnhydrousMelt& melt, double temperature_k, double pressure_kbar,
                       double log_fo2);

double log_fo2(const AnhydrousMelt& melt, double temperature_k, double pressure_kbar,
               double ferric_fraction);

}  // namespace meltredox::models::oneill18
