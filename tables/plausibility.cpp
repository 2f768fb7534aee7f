/*
 * Checks the values of a table row and words what is doubtful about them. A check returns an empty
 * string when it has nothing to say, which is also its answer to a NaN. Temperature and pressure
 * come twice: converted to kelvin or kbar for the test, and as typed, with their unit, for the
 * text. The two temperature checks divide the range at hottest_melt_temperature_k, so at most one
 * of them speaks for a value. The two iron checks share differ and its relative tolerance.
 */
#include "tables/plausibility.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "models/anhydrous_melt.hpp"
#include "models/calibration.hpp"
#include "models/h2o_solubility_liu_2005.hpp"
#include "models/molar_masses.hpp"
#include "tables/number_text.hpp"

namespace meltredox::tables {

namespace {

// "0.559637 kbar": a value as the table typed it, in its unit.
void append_typed(std::string& text, double value, Unit unit) {
  append_number(text, value, 6);
  text += ' ';
  text += unit_name(unit);
}

std::string typed_value(double value, Unit unit) {
  std::string text;
  append_typed(text, value, unit);
  return text;
}

bool differ(double a, double b) {
  return std::fabs(a - b) > iron_tolerance * std::max(std::fabs(a), std::fabs(b));
}

// The larger value is the base, so 8 and 10 are 20 % apart. Call it only after differ said yes,
// which rules out two zeros and their 0/0.
std::string percent_apart(double a, double b) {
  return number_text(100.0 * std::fabs(a - b) / std::max(std::fabs(a), std::fabs(b)), 2) + " %";
}

}  // namespace

std::string pressure_warning(double typed, Unit unit, double kbar) {
  if (!(kbar > highest_model_pressure_kbar)) {
    return {};
  }
  // The smaller units, largest first: a number typed in one of them lands in the range?
  constexpr Unit smaller[] = {Unit::gpa, Unit::kbar, Unit::mpa, Unit::bar};
  std::vector<Unit> fitting;
  bool below = false;
  // `below` turns on after the typed unit has been passed, so neither that unit nor a larger one
  // is offered. 20 typed in GPa is 200 kbar; in kbar, MPa or bar it would be 20, 0.2 or 0.02 kbar,
  // so all three are named.
  for (const Unit candidate : smaller) {
    if (below && to_kbar(typed, candidate) <= highest_model_pressure_kbar) {
      fitting.push_back(candidate);
    }
    below = below || candidate == unit;
  }
  std::string text = "P = " + typed_value(typed, unit) + " is above the model's range (up to " +
                     number_text(highest_model_pressure_kbar) + " kbar)";
  for (std::size_t k = 0; k < fitting.size(); ++k) {
    text += k == 0 ? ": typed in " : (k + 1 == fitting.size() ? " or " : ", ");
    text += unit_name(fitting[k]);
  }
  return fitting.empty() ? text : text + "?";
}

double hottest_calibration_k() {
  // Worked out at the first call and kept, as temperature_warning asks for it each time.
  static const double hottest = [] {
    double t = 0.0;
    for (const models::Calibration& calibration : models::calibrations()) {
      t = std::max(t, calibration.highest_temperature_k);
    }
    return t;
  }();
  return hottest;
}

namespace {

// "T = 2000 °C (2273.15 K)", or "T = 2500 K" for a kelvin column.
std::string typed_temperature(double typed, Unit unit, double kelvin) {
  // Every digit, whole numbers without an exponent: a time stamp is known by them.
  const bool whole = std::fabs(typed) < 1e15 && std::trunc(typed) == typed;
  // The bound on `whole` keeps the cast to long long in range; an infinity or a NaN fails it and
  // goes to number_text.
  std::string text =
      "T = " + (whole ? std::to_string(static_cast<long long>(typed)) : number_text(typed)) + " " +
      std::string(unit_name(unit));
  if (unit != Unit::kelvin) {
    text += " (";
    append_typed(text, kelvin, Unit::kelvin);
    text += ')';
  }
  return text;
}

}  // namespace

std::string temperature_warning(double typed, Unit unit, double kelvin) {
  const double hottest = hottest_calibration_k();
  // Negated comparisons let a NaN leave here. 2300 °C (2573.15 K) passes and gets the warning, but
  // without the question below, as 2300 K would be above 2200 K too.
  if (!(kelvin > hottest) || !(kelvin <= hottest_melt_temperature_k)) {
    return {};
  }
  std::string text = typed_temperature(typed, unit, kelvin) + " is above " + number_text(hottest) +
                     " K, the hottest calibration of the models";
  // Kelvin in a Celsius column: the number itself would be a melt's temperature.
  if (unit == Unit::celsius && typed <= hottest) {
    text += ": typed in K under a °C header?";
  }
  return text;
}

std::string temperature_refusal(double typed, Unit unit, double kelvin) {
  if (!(kelvin > hottest_melt_temperature_k)) {
    return {};
  }
  return typed_temperature(typed, unit, kelvin) + " is above " +
         number_text(hottest_melt_temperature_k) +
         " K, which no silicate melt reaches: a date, a time stamp or another column's number?";
}

std::string water_warning(double h2o_wt, double temperature_k, double pressure_kbar,
                          const TypedConditions& typed) {
  const double pressure_mpa = pressure_kbar * 100.0;
  // Outside the pressures of the law its solubility is no bound to compare with, so nothing is
  // said.
  if (!(h2o_wt > 0.0) || !(pressure_mpa <= models::liu_2005_highest_pressure_mpa) ||
      !(temperature_k > 0.0)) {
    return {};
  }
  const double solubility = models::h2o_solubility_liu_2005(temperature_k, pressure_mpa);
  if (!(h2o_wt > solubility)) {
    return {};
  }
  // Built in one string: a tenth of a table's rows may carry this warning.
  std::string text;
  text.reserve(224);
  text += "H2O = ";
  append_number(text, h2o_wt, 6);
  text += " wt% is above its solubility at ";
  append_typed(text, typed.pressure, typed.pressure_unit);
  text += " and ";
  append_typed(text, typed.temperature, typed.temperature_unit);
  text += " (";
  append_number(text, solubility, 2);
  text +=
      " wt% by Liu et al. 2005 for rhyolite under pure water, an approximate bound for "
      "subalkaline melts): probably more water than the melt can dissolve there";
  return text;
}

std::string total_iron_warning(double feot_wt, double fe2o3_wt, double feo_wt, IronUsed used) {
  const double split = models::total_iron_as_feo(fe2o3_wt, feo_wt);
  if (!std::isfinite(feot_wt) || !std::isfinite(split) || !differ(feot_wt, split)) {
    return {};
  }
  std::string text = "FeOT = " + number_text(feot_wt, 6) +
                     " wt% and Fe2O3 + FeO = " + number_text(split, 4) + " wt% as FeO differ by " +
                     percent_apart(feot_wt, split);
  switch (used) {
    case IronUsed::offset_split:
      return text + ": the row's offset splits FeOT";
    case IronUsed::total_and_fraction:
      return text + ": the calculation uses FeOT and Fe3_FeT";
    case IronUsed::split:
      return text + ": the calculation uses Fe2O3 and FeO";
  }
  return text;
}

std::string fraction_warning(double fe3_fet, double fe2o3_wt, double feo_wt) {
  // Fe2O3 holds two iron atoms, hence the 2. With 1.6 wt% Fe2O3 and 5.75 wt% FeO, ferric is about
  // 0.020 and ferrous 0.080, a fraction of 0.20. Two zeros give 0/0, which the isfinite test below
  // drops. PreparedChunk::prepare_rows uses the same formula: keep them alike.
  const double ferric = fe2o3_wt * 2.0 / models::molar_mass::fe2o3;
  const double ferrous = feo_wt / models::molar_mass::feo;
  const double split_fraction = ferric / (ferric + ferrous);
  if (!std::isfinite(split_fraction) || !differ(fe3_fet, split_fraction)) {
    return {};
  }
  return "Fe2O3 and FeO are not used: the row's Fe3_FeT = " + number_text(fe3_fet, 6) +
         " (with FeOT) decides its oxygen fugacity; their Fe3+/ΣFe is " +
         number_text(split_fraction, 3);
}

}  // namespace meltredox::tables
