#pragma once

namespace meltredox {

// The four equilibrium constants of the iron redox relation, as K (not log10 K), at pressure P
// (bar) and temperature T (K). K21 does not depend on the pressure.
double CAL_K18(double pressure_bar, double temperature_k);
double CAL_K19(double pressure_bar, double temperature_k);
double CAL_K20(double pressure_bar, double temperature_k);
double CAL_K21(double pressure_bar, double temperature_k);

}  // namespace meltredox
