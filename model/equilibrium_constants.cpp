#include "model/equilibrium_constants.hpp"

#include <cmath>

#include "model/single.hpp"

namespace meltredox::model {

namespace {

// 1 / R with R = 83.14472 cm3 bar / (mol K): turns a reaction volume into log10 units per bar.
constexpr double volume_factor = 0.012027221933034352;

// Reaction volumes (cm3/mol) from the partial molar volumes of the species, left to right.
constexpr double volume_k18 = 0.5 * single(29.63f) - single(9.64f);
constexpr double volume_k19 = (2.0 * single(75.99f) - single(6.92f)) - single(29.63f);
constexpr double volume_k20 = (3.0 * single(6.92f) + 2.0 * single(0.51f)) - single(29.63f);
constexpr double volume_k21 = (single(0.9f) + single(6.92f)) - single(9.64f);

double volume_term(double temperature_k, double reaction_volume) {
  return (volume_factor / temperature_k) * reaction_volume;
}

// The reaction volumes are calibrated in bar.
double to_bar(double pressure_kbar) {
  return pressure_kbar * 1000.0;
}

}  // namespace

double equilibrium_constant_k18(double temperature_k, double pressure_kbar) {
  const double pressure_bar = to_bar(pressure_kbar);
  double log_k = single(6364.8f) / temperature_k - single(2.8792f);
  log_k = log_k - (pressure_bar - 1.0) * volume_term(temperature_k, volume_k18);
  return std::pow(10.0, log_k);
}

double equilibrium_constant_k19(double temperature_k, double pressure_kbar) {
  const double pressure_bar = to_bar(pressure_kbar);
  double log_k = single(5.3392f) - single(3357.4f) / temperature_k;
  log_k = log_k - (pressure_bar - 1.0) * volume_term(temperature_k, volume_k19);
  return std::pow(10.0, log_k);
}

double equilibrium_constant_k20(double temperature_k, double pressure_kbar) {
  const double pressure_bar = to_bar(pressure_kbar);
  double log_k = single(1.8285f) - single(4100.2f) / temperature_k;
  log_k = log_k - (pressure_bar - 1.0) * volume_term(temperature_k, volume_k20);
  return std::pow(10.0, log_k);
}

// The volume term of K21 carries no pressure factor: the constant is the same at every pressure.
double equilibrium_constant_k21(double temperature_k, double /*pressure_kbar*/) {
  double log_k = single(1.1529f) - single(1622.4f) / temperature_k;
  log_k = log_k - volume_term(temperature_k, volume_k21);
  return std::pow(10.0, log_k);
}

}  // namespace meltredox::model
