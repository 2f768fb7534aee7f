/*
 * Computes the ferric fraction from fO2 and the reverse with an equation in natural logarithms.
 * Both directions share the fO2 coefficient and the remaining terms, and convert to and from log10
 * at their edges.
 */
#include "models/putirka_2016.hpp"

#include <cmath>
#include <numbers>

#include "models/iron_ratio.hpp"
#include "models/mole_fractions.hpp"

namespace meltredox::models::putirka16 {

namespace {

constexpr double fo2_coefficient = 0.19;

// Every term of ln(XFe2O3/XFeO) but the fO2 term.
double terms_without_fo2(const AnhydrousMelt& melt, double t) {
  const OxideMoleFractions x = oxide_mole_fractions(melt);
  return -6.53 + 10813.8 / t + 12.4 * (x.na2o + x.k2o) - 3.44 * x.al2o3 / (x.al2o3 + x.sio2) +
         4.15 * x.cao;
}

}  // namespace

double ferric_fraction(const AnhydrousMelt& melt, double temperature_k, double /*pressure_kbar*/,
                       double log_fo2) {
  const double ln_fo2 = std::numbers::ln10 * log_fo2;
  const double ln_oxide_ratio = fo2_coefficient * ln_fo2 + terms_without_fo2(melt, temperature_k);
  // Each Fe2O3 holds two Fe3+, so an oxide ratio of 0.1 is Fe3+/Fe2+ = 0.2. The inverse halves the
  // ratio before taking its logarithm.
  return ferric_fraction_from_ratio(2.0 * std::exp(ln_oxide_ratio));
}

double log_fo2(const AnhydrousMelt& melt, double temperature_k, double /*pressure_kbar*/,
               double ferric_fraction) {
  const double ln_oxide_ratio = std::log(ratio_from_ferric_fraction(ferric_fraction) / 2.0);
  const double ln_fo2 = (ln_oxide_ratio - terms_without_fo2(melt, temperature_k)) / fo2_coefficient;
  return ln_fo2 / std::numbers::ln10;
}

}  // namespace meltredox::models::putirka16
