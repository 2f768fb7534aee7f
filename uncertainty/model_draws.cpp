/*
 * Applies a model's own error to its results and rebuilds a draw's melt for the published models.
 * drawn_error turns one uniform into a residual, which shifted puts into this model's result and
 * published_result into another model's. drawn_melt comes before published_result, which reads its
 * melt and fraction. NaN marks an absence: an input not given, no fraction, or no error drawn.
 */
#include "uncertainty/model_draws.hpp"

#include <cmath>
#include <limits>

#include "models/molar_masses.hpp"

namespace meltredox::uncertainty {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double at(const std::array<double, input_count>& values, Input input) {
  return values[static_cast<std::size_t>(input)];
}

double content(const std::array<double, input_count>& values, Input input) {
  const double value = at(values, input);
  return std::isnan(value) ? 0.0 : value;
}

}  // namespace

double drawn_error(const models::ModelErrorDomain& domain, std::uint64_t seed,
                   std::uint64_t row_number, unsigned stream, std::uint32_t draw) {
  UniformSource source(seed, row_number, stream, draw);
  // The top 53 bits as a uniform in [0, 1): every double of the grid equally likely.
  const double uniform = static_cast<double>(source.bits() >> 11) * 0x1.0p-53;
  return models::model_error_residual(domain, uniform);
}

Result shifted(const Result& r, bool iron_split, double total_iron, double residual) {
  Result out = r;
  if (iron_split) {
    const double ratio = r.ferrous_ferric_ratio * std::pow(10.0, residual);
    out.ferrous_ferric_ratio = ratio;
    out.fe3_fet = 1.0 / (1.0 + ratio);
    // The two weights share out total_iron, so Fe2O3 and FeO add up to it: a ratio of 4 gives 288
    // against 80, and 10 wt% becomes about 7.83 FeO and 2.17 Fe2O3.
    const double ferrous_weight = ratio * 72.0;
    out.fe2o3_wt = (80.0 / (ferrous_weight + 80.0)) * total_iron;
    out.feo_wt = (ferrous_weight / (ferrous_weight + 80.0)) * total_iron;
  } else {
    const double shift = 4.0 * residual;
    out.log_fo2 = r.log_fo2 + shift;
    // Both offsets are taken from the shifted log fO2, while the buffers' own values stay those of
    // r.
    out.delta_nno = out.log_fo2 - r.log_fo2_nno;
    out.delta_fmq = out.log_fo2 - r.log_fo2_fmq;
  }
  return out;
}

// Works on Fe2+/Fe3+: a fraction of 0.2 is a ratio of 4, which a residual of 0.3 roughly doubles,
// giving about 0.11.
double shifted_fraction(double fraction, double residual) {
  return 1.0 / (1.0 + ((1.0 - fraction) / fraction) * std::pow(10.0, residual));
}

DrawnMelt drawn_melt(const std::array<double, input_count>& values, bool iron_split) {
  DrawnMelt d;
  const double fe3_fet = at(values, Input::fe3_fet);
  // A given Fe3+/ΣFe takes precedence over Fe2O3 and FeO, and the total iron is then read from
  // FeOT.
  const bool fraction_row = !iron_split && !std::isnan(fe3_fet);
  const double fe2o3 = at(values, Input::fe2o3);
  const double feo = at(values, Input::feo);
  const double feot =
      iron_split || fraction_row ? at(values, Input::feot) : models::total_iron_as_feo(fe2o3, feo);
  // Iron does not go through content, so a missing total stays NaN instead of becoming 0.
  d.melt = {content(values, Input::sio2),  content(values, Input::tio2),
            content(values, Input::al2o3), feot,
            content(values, Input::mno),   content(values, Input::mgo),
            content(values, Input::cao),   content(values, Input::na2o),
            content(values, Input::k2o),   content(values, Input::p2o5)};
  d.temperature_k = at(values, Input::temperature);
  d.pressure_kbar = at(values, Input::pressure);
  if (iron_split) {
    d.fraction = nan;
  } else if (fraction_row) {
    d.fraction = fe3_fet;
  } else {
    // As the table computes the published models from Fe2O3 and FeO: their molar masses.
    const double ferric = fe2o3 * 2.0 / models::molar_mass::fe2o3;
    const double ferrous = feo / models::molar_mass::feo;
    d.fraction = ferric / (ferric + ferrous);
  }
  return d;
}

double published_result(const models::RedoxModel& model, const DrawnMelt& d, bool iron_split,
                        double log_fo2, double residual) {
  if (iron_split) {
    const double fraction =
        model.ferric_fraction(d.melt, d.temperature_k, d.pressure_kbar, log_fo2);
    // A NaN residual must skip the shift, which would turn the fraction into NaN.
    return std::isnan(residual) ? fraction : shifted_fraction(fraction, residual);
  }
  // The fO2 at which the model's ratio, less r, is the measured one.
  const double fraction =
      std::isnan(residual) ? d.fraction : shifted_fraction(d.fraction, -residual);
  return model.log_fo2(d.melt, d.temperature_k, d.pressure_kbar, fraction);
}

}  // namespace meltredox::uncertainty
