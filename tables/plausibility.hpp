#pragma once

#include <string>

#include "tables/quantities.hpp"

namespace meltredox::tables {

// The highest pressure of the range this project states for the model (docs/model.md): its
// equilibrium constants carry constant reaction volumes, and its buffers are low-pressure fits.
inline constexpr double highest_model_pressure_kbar = 30.0;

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
