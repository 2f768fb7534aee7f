/*
 * Solves the iron redox relation in both directions. split_iron knows the fugacity, from a buffer
 * and an offset, and finds the iron ratio; equilibrium_fugacity knows the ratio and finds the
 * fugacity. Both take the buffers and redox_evaluation at the same temperature and pressure, and
 * both finish with the distances to the two buffers.
 */
#include "redox/redox_state.hpp"

#include <cmath>

#include "model/buffers.hpp"

namespace meltredox::redox {

namespace {

// A ratio of 3 Fe2+ to 1 Fe3+ gives 1 / (1 + 3) = 0.25.
double ferric_fraction(double ferrous_ferric_ratio) {
  return 1.0 / (1.0 + ferrous_ferric_ratio);
}

}  // namespace

RedoxState split_iron(const composition::OxideVector& oxide_wt, double temperature_k,
                      double pressure_kbar, Buffer buffer, double offset) {
  RedoxState s;
  const model::OxygenBuffers buffers = model::oxygen_buffers(temperature_k, pressure_kbar);
  s.log_fo2_nno = buffers.log_fo2_nno;
  s.log_fo2_fmq = buffers.log_fo2_fmq;
  // Any value other than NNO selects FMQ here; check_input reports one that is neither.
  s.log_fo2 = (buffer == Buffer::NNO ? s.log_fo2_nno : s.log_fo2_fmq) + offset;
  const double total_iron_wt =
      oxide_wt[composition::Oxide::Fe2O3] + oxide_wt[composition::Oxide::FeO];
  const double fo2 = std::pow(10.0, s.log_fo2);

  s.evaluation = redox_evaluation(oxide_wt, temperature_k, pressure_kbar);
  const RedoxEvaluation& e = s.evaluation;

  // The fourth root of fO2: a log_fo2 of -8 gives 0.01. The ratio divides by it, so a higher
  // fugacity means less Fe2+.
  const double c = std::pow(fo2, 0.25);
  const double d = (1.0 / e.k18) / c;
  s.ferrous_ferric_ratio =
      (((std::sqrt(e.free_oxygen_fraction) * d) * e.k21) * e.cation_total) / e.redox_denominator;
  s.ferric_fraction = ferric_fraction(s.ferrous_ferric_ratio);

  // Weights 80 and 72 (FeO1.5 and FeO, rounded) as calibrated, not the molar masses.
  const double ferrous_weight = s.ferrous_ferric_ratio * 72.0;
  // The two shares add up to 1, so the total weight is kept. At a ratio of 1, 10 wt% is divided
  // into 80/152 and 72/152 of it, about 5.26 and 4.74.
  s.fe2o3_wt = (80.0 / (ferrous_weight + 80.0)) * total_iron_wt;
  s.feo_wt = (ferrous_weight / (ferrous_weight + 80.0)) * total_iron_wt;

  s.delta_nno = s.log_fo2 - s.log_fo2_nno;
  s.delta_fmq = s.log_fo2 - s.log_fo2_fmq;
  return s;
}

RedoxState equilibrium_fugacity(const composition::OxideVector& oxide_wt, double temperature_k,
                                double pressure_kbar) {
  RedoxState s;
  s.fe2o3_wt = oxide_wt[composition::Oxide::Fe2O3];
  s.feo_wt = oxide_wt[composition::Oxide::FeO];
  const model::OxygenBuffers buffers = model::oxygen_buffers(temperature_k, pressure_kbar);
  s.log_fo2_nno = buffers.log_fo2_nno;
  s.log_fo2_fmq = buffers.log_fo2_fmq;

  s.evaluation = redox_evaluation(oxide_wt, temperature_k, pressure_kbar);
  const RedoxEvaluation& e = s.evaluation;

  // Each Fe2O3 holds two Fe3+, hence the 2: mole fractions of 0.06 FeO and 0.01 Fe2O3 give a ratio
  // of 3. With no Fe2O3 this divides by zero, which check_input reports as zero_ferric_iron.
  s.ferrous_ferric_ratio =
      e.oxide_mole[composition::Oxide::FeO] / (e.oxide_mole[composition::Oxide::Fe2O3] * 2.0);
  s.ferric_fraction = ferric_fraction(s.ferrous_ferric_ratio);

  // The relation of split_iron without K18 and the fugacity; dividing by K18 and the known ratio
  // leaves the fourth root of fO2.
  const double g =
      ((std::sqrt(e.free_oxygen_fraction) * e.k21) * e.cation_total) / e.redox_denominator;
  const double fo2_fourth_root = ((1.0 / e.k18) * g) / s.ferrous_ferric_ratio;
  // The fourth power is formed before the logarithm, so a negative root (a negative oxide
  // typed) still gives a finite fugacity.
  const double square = fo2_fourth_root * fo2_fourth_root;
  s.log_fo2 = std::log10(square * square);

  s.delta_nno = s.log_fo2 - s.log_fo2_nno;
  s.delta_fmq = s.log_fo2 - s.log_fo2_fmq;
  return s;
}

}  // namespace meltredox::redox
