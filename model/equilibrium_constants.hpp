#pragma once

namespace meltredox::model {

// The four equilibrium constants of the iron redox relation, as K (not log10 K), at temperature T
// (K) and pressure P (kbar; the reaction volumes work in bar). K21 does not depend on the pressure.
// (Historically CAL_K18 to CAL_K21.)
double equilibrium_constant_k18(double temperature_k, double pressure_kbar);
double equilibrium_constant_k19(double temperature_k, double pressure_kbar);
double equilibrium_constant_k20(double temperature_k, double pressure_kbar);
double equilibrium_constant_k21(double temperature_k, double pressure_kbar);

}  // namespace meltredox::model
