#pragma once

#include <string>

#include "tables/quantities.hpp"

namespace meltredox::tables {

// The highest pressure of the range this project states for the model (docs/model.md): its
// equilibrium constants carry constant reaction volumes, and its buffers are low-pressure fits.
inline constexpr double highest_model_pressure_kbar = 30.0;

// The hottest temperature of the calibrations of the models a table computes (this model's
// domain and the published models', models/calibration.cpp): 2200 K, the top of the one-bar
// experiments the 1-atm models were fitted to. Above it every model extrapolates.
double hottest_calibration_k();

// No silicate melt is this hot. At the pressures of the model's range (up to 30 kbar) a melt
// boils away well below it: SiO2 boils near 2500 K at one bar and MgO, the most refractory of the
// model's oxides, near 3900 K, and the magma oceans proposed for the young Earth reach 3000-4000 K
// at their surface. A temperature above it is a number of another kind (a date, a time stamp,
// another column), and its results (Fe3+/ΣFe 1, log fO2 in the hundreds) would only look computed.
inline constexpr double hottest_melt_temperature_k = 5000.0;

// A temperature above the hottest calibration, `typed` in `unit` (`kelvin` once converted):
// "T = 2000 °C (2273.15 K) is above 2200 K, the hottest calibration of the models: typed in K under
// a °C header?", the question where the number would fit as kelvin.
std::string temperature_warning(double typed, Unit unit, double kelvin);

// Why a temperature no melt can have refuses its row; "" below hottest_melt_temperature_k.
std::string temperature_refusal(double typed, Unit unit, double kelvin);

// Two amounts that should be one differ by more than this share of the larger: FeOT against
// Fe2O3 + FeO as FeO, or Fe3_FeT against the Fe3+/ΣFe of Fe2O3 and FeO.
inline constexpr double iron_tolerance = 0.01;

// Each is "" for a value that is plausible, or the warning that says why it is doubtful.

// A pressure above the model's range, `typed` in `unit` (`kbar` once converted), with the units
// in which the number would lie within it: "P = 2000 kbar is above the model's range (up to 30
// kbar): typed in MPa or bar?".
std::string pressure_warning(double typed, Unit unit, double kbar);

// Probably more water than the melt can dissolve at its pressure and temperature (both as the
// library takes them, kbar and K; shown as typed), by the solubility of water in rhyolite melt
// under pure H2O of Liu et al. (2005), where that law holds (up to 500 MPa): an approximate bound
// for subalkaline melts, which alkali basalts exceed.
struct TypedConditions {
  double temperature;
  Unit temperature_unit;
  double pressure;
  Unit pressure_unit;
};
std::string water_warning(double h2o_wt, double temperature_k, double pressure_kbar,
                          const TypedConditions& typed);

// Which iron of a row its calculation reads.
enum class IronUsed { offset_split, total_and_fraction, split };

// FeOT and Fe2O3 + FeO (as FeO) both given and disagreeing, saying which the calculation uses.
std::string total_iron_warning(double feot_wt, double fe2o3_wt, double feo_wt, IronUsed used);

// Fe3_FeT and the Fe3+/ΣFe of Fe2O3 and FeO both given and disagreeing: the fraction is used.
std::string fraction_warning(double fe3_fet, double fe2o3_wt, double feo_wt);

}  // namespace meltredox::tables
