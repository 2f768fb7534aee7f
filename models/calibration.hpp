#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "models/anhydrous_melt.hpp"

namespace meltredox::models {

// The name of the project's own model (Moretti 2005) beside the published models' names, in
// the calibration flags and in the validation's tables.
inline constexpr std::string_view project_model_name = "Moretti2005";

// A row's melt and conditions as the calibration checks see them.
struct CalibrationPoint {
  AnhydrousMelt melt;  // wt%, all iron as FeO*; normalised to 100 wt% before it is compared
  double h2o_wt = 0.0;
  double temperature_k = std::numeric_limits<double>::quiet_NaN();
  double pressure_kbar = std::numeric_limits<double>::quiet_NaN();
  // log10 fO2 above this project's NNO buffer; NaN when the row does not know its fO2, and
  // the fO2 limit is then not checked.
  double delta_nno = std::numeric_limits<double>::quiet_NaN();
};

// Inclusive bounds, in wt% of the anhydrous melt normalised to 100.
struct OxideRange {
  double low;
  double high;
};

// The composition envelope, oxide by oxide: a box, not a hull.
struct CompositionEnvelope {
  OxideRange sio2, tio2, al2o3, feot, mno, mgo, cao, na2o, k2o, p2o5;
};

// Where a model's results have support: the range of the experiments it was fitted to (or, for
// the project's model, the range over which experiments show it nearly unbiased). Every bound
// is inclusive; docs/models.md gives each one with its source.
struct Calibration {
  std::string_view model;
  CompositionEnvelope composition;
  double lowest_temperature_k;
  double highest_temperature_k;
  double highest_pressure_kbar;
  double highest_h2o_wt;
  double highest_delta_nno;  // +∞ where the model states no bound
};

// The limits a point can exceed, as bits of a set.
enum class CalibrationLimit : std::uint8_t {
  composition = 1,
  temperature = 2,
  pressure = 4,
  water = 8,
  oxygen_fugacity = 16,
};

// The limits of `calibration` that `point` lies beyond, as a set of CalibrationLimit bits; 0
// when it lies inside them all. A non-finite value, or a melt whose oxides add up to nothing,
// lies beyond the limit it belongs to.
unsigned limits_exceeded(const Calibration& calibration, const CalibrationPoint& point);

// The same as limits_exceeded(...) != 0, with the composition (ten divisions) looked at only
// when the conditions are inside: a table's rows are mostly outside by their conditions.
bool outside_calibration(const Calibration& calibration, const CalibrationPoint& point);

// "composition, temperature": the limits of a set, in the order of CalibrationLimit.
std::string describe_limits(unsigned limits);

// The project's model's domain, named project_model_name.
const Calibration& project_model_calibration();

// A published model's calibration by its name (KC91, Borisov18, ONeill18, Putirka16), matched
// ignoring ASCII case; nullptr when there is none.
const Calibration* published_model_calibration(std::string_view name);

// Every calibration: the project's model first, then the published models in the order of
// redox_models().
std::span<const Calibration> calibrations();

}  // namespace meltredox::models
