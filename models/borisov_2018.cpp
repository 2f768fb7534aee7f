/*
 * Evaluates the Borisov redox equation in both directions. The composition and temperature terms
 * are computed in one shared function, so the forward and inverse calculations differ only in how
 * they treat the fO2 term and stay consistent with each other.
 */
#include "models/borisov_2018.hpp"

#include <cmath>

#include "models/iron_ratio.hpp"
#include "models/mole_fractions.hpp"

namespace meltredox::models::borisov18 {

namespace {

constexpr double fo2_coefficient = 0.207;

// Every term of log10(XFeO1.5/XFeO) but the fO2 term.
double terms_without_fo2(const AnhydrousMelt& melt, double t) {
  const OxideMoleFractions x = oxide_mole_fractions_without_mno(melt);
  return 4633.3 / t - 1.852 - 0.445 * x.sio2 - 0.900 * x.tio2 + 1.532 * x.mgo + 0.314 * x.cao +
         2.030 * x.na2o + 3.355 * x.k2o - 4.851 * x.p2o5 - 3.081 * x.sio2 * x.al2o3 -
         4.370 * x.sio2 * x.mgo;
}

}  // namespace

double ferric_fraction(const AnhydrousMelt& melt, double temperature_k, double /*pressure_kbar*/,
                       double log_fo2) {
  const double log_ratio = fo2_coefficient * log_fo2 + terms_without_fo2(melt, temperature_k);
  // The modelled ratio is per iron atom, so it needs no factor of 2: log_ratio 0 gives R = 1 and a
  // ferric fraction of 0.5.
  return ferric_fraction_from_ratio(std::pow(10.0, log_ratio));
}

double log_fo2(const AnhydrousMelt& melt, double temperature_k, double /*pressure_kbar*/,
               double ferric_fraction) {
  const double log_ratio = std::log10(ratio_from_ferric_fraction(ferric_fraction));
  // Exact inverse of the forward sum, solved for the fO2 term.
  return (log_ratio - terms_without_fo2(melt, temperature_k)) / fo2_coefficient;
}

}  // namespace meltredox::models::borisov18
