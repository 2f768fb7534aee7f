#pragma once

// The solubility of water in a silicate melt under a pure H2O fluid, by the empirical law of
// Liu, Zhang and Behrens (2005) for metaluminous high-silica rhyolite, fitted at 700-1200 °C and
// 0-500 MPa. It serves as an approximate bound for subalkaline melts: tholeiitic basalts dissolve
// about as much at 100-200 MPa (Dixon et al. 1995), alkali basalts more (Lesne et al. 2011).

namespace meltredox::models {

// The highest pressure (MPa) of the law's calibration; above it the law is not used.
inline constexpr double liu_2005_highest_pressure_mpa = 500.0;

// H2O (wt%) = (354.94 √P + 9.623 P − 1.5223 P^1.5) / T + 0.0012439 P^1.5, with the water
// pressure P in MPa and T in K (the law's CO2 terms are 0 under pure water).
double h2o_solubility_liu_2005(double temperature_k, double pressure_mpa);

}  // namespace meltredox::models
