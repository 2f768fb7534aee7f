/*
 * Computes the ferric fraction from fO2 and the reverse with one linear equation in log10 units.
 * Both directions share the buffer, the slope and the composition terms, so a change to any of
 * these keeps them inverse to each other.
 */
#include "models/oneill_2018.hpp"

#include <cmath>

#include "models/iron_ratio.hpp"
#include "models/mole_fractions.hpp"

namespace meltredox::models::oneill18 {

namespace {

constexpr double delta_qfm_coefficient = 0.25;

// The QFM buffer of the calibration (O'Neill 1987), log10 fO2 in bar.
double log_fo2_qfm(double t) {
  // At 1500 K this is 8.58 - 16.7 = -8.12.
  return 8.58 - 25050.0 / t;
}

double composition_terms(const AnhydrousMelt& melt) {
  const CationFractions x = cation_fractions(melt);
  return -1.36 + 2.4 * x.ca + 2.0 * x.na + 3.7 * x.k - 2.4 * x.p;
}

}  // namespace

double ferric_fraction(const AnhydrousMelt& melt, double temperature_k, double /*pressure_kbar*/,
                       double log_fo2) {
  const double delta_qfm = log_fo2 - log_fo2_qfm(temperature_k);
  // With a slope of 0.25, four log units of fO2 change Fe3+/Fe2+ tenfold.
  const double log_ratio = delta_qfm_coefficient * delta_qfm + composition_terms(melt);
  return ferric_fraction_from_ratio(std::pow(10.0, log_ratio));
}

double log_fo2(const AnhydrousMelt& melt, double temperature_k, double /*pressure_kbar*/,
               double ferric_fraction) {
  const double log_ratio = std::log10(ratio_from_ferric_fraction(ferric_fraction));
  const double delta_qfm = (log_ratio - composition_terms(melt)) / delta_qfm_coefficient;
  return log_fo2_qfm(temperature_k) + delta_qfm;
}

}  // namespace meltredox::models::oneill18
