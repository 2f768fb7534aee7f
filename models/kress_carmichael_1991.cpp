/*
 * Evaluates the Kress and Carmichael redox equation in both directions around one shared sum of
 * the terms that do not involve fO2. The equation works in natural logarithms and in the oxide
 * ratio Fe2O3/FeO, while callers pass log10 fO2 and the ferric fraction, so each direction
 * converts both.
 */
#include "models/kress_carmichael_1991.hpp"

#include <cmath>
#include <numbers>

#include "models/iron_ratio.hpp"
#include "models/mole_fractions.hpp"

namespace meltredox::models::kc91 {

namespace {

constexpr double a = 0.196;
constexpr double b = 1.1492e4;
constexpr double c = -6.675;
constexpr double d_al2o3 = -2.243;
constexpr double d_feot = -1.828;
constexpr double d_cao = 3.201;
constexpr double d_na2o = 5.854;
constexpr double d_k2o = 6.215;
constexpr double e = -3.36;
constexpr double f = -7.01e-7;
constexpr double g = -1.54e-10;
constexpr double h = 3.85e-17;
// Reference temperature in K; at t = t0 the heat-capacity bracket and the g term both vanish.
constexpr double t0 = 1673.0;

// Every term of ln(XFe2O3/XFeO) but a ln fO2.
double terms_without_fo2(const AnhydrousMelt& melt, double t, double pressure_kbar) {
  const OxideMoleFractions x = oxide_mole_fractions(melt);
  // The f, g and h coefficients are per Pa, and 1 kbar is 1e8 Pa.
  const double p = pressure_kbar * 1.0e8;  // Pa
  const double composition =
      d_al2o3 * x.al2o3 + d_feot * x.feot + d_cao * x.cao + d_na2o * x.na2o + d_k2o * x.k2o;
  const double heat_capacity = e * (1.0 - t0 / t - std::log(t / t0));
  return b / t + c + composition + heat_capacity + f * p / t + g * (t - t0) * p / t + h * p * p / t;
}

}  // namespace

double ferric_fraction(const AnhydrousMelt& melt, double temperature_k, double pressure_kbar,
                       double log_fo2) {
  const double ln_fo2 = std::numbers::ln10 * log_fo2;
  const double ln_oxide_ratio = a * ln_fo2 + terms_without_fo2(melt, temperature_k, pressure_kbar);
  // Each Fe2O3 carries two Fe3+, hence the 2: an oxide ratio of 1 gives R = 2 and a ferric
  // fraction of 2/3.
  return ferric_fraction_from_ratio(2.0 * std::exp(ln_oxide_ratio));
}

double log_fo2(const AnhydrousMelt& melt, double temperature_k, double pressure_kbar,
               double ferric_fraction) {
  // Halving undoes that factor, so 2/3 comes back as ln 1 = 0.
  const double ln_oxide_ratio = std::log(ratio_from_ferric_fraction(ferric_fraction) / 2.0);
  const double ln_fo2 =
      (ln_oxide_ratio - terms_without_fo2(melt, temperature_k, pressure_kbar)) / a;
  return ln_fo2 / std::numbers::ln10;
}

}  // namespace meltredox::models::kc91
