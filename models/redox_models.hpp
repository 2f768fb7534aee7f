#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "models/anhydrous_melt.hpp"

namespace meltredox::models {

// Both directions of a published model, as plain functions of a melt, T (K), P (kbar) and the
// known quantity: log10 fO2 (bar) to molar Fe3+/ΣFe, and back.
using FerricFractionFunction = double (*)(const AnhydrousMelt& melt, double temperature_k,
                                          double pressure_kbar, double log_fo2);
using LogFo2Function = double (*)(const AnhydrousMelt& melt, double temperature_k,
                                  double pressure_kbar, double ferric_fraction);

struct RedoxModel {
  std::string_view name;      // as in column names: Fe3_FeT_<name>, logfO2_<name>
  std::string_view citation;  // authors, year, journal, equation
  bool has_pressure_term;     // false: a 1-atm calibration that ignores the pressure
  FerricFractionFunction ferric_fraction;
  LogFo2Function log_fo2;
};

// KC91, Borisov18, ONeill18, Putirka16, in that order (the order of the "all" selection).
std::span<const RedoxModel> redox_models();

// How many there are: a run sets at most this many beside this model.
inline constexpr std::size_t published_model_count = 4;

// A model's place in redox_models(), which numbers the random stream of its own error.
std::size_t model_index(const RedoxModel& model);

// The model of that name, matched ignoring ASCII case; nullptr when there is none.
const RedoxModel* find_redox_model(std::string_view name);

}  // namespace meltredox::models
