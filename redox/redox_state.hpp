#pragma once

#include "composition/oxide_vector.hpp"
#include "meltredox/inputs.hpp"
#include "redox/redox_evaluation.hpp"

namespace meltredox::redox {

// The iron redox state of a melt together with the oxygen fugacity it is in equilibrium with.
struct RedoxState {
  double fe2o3_wt;  // computed by the iron split, as given to the fugacity
  double feo_wt;
  double ferrous_ferric_ratio;  // molar Fe2+/Fe3+
  double ferric_fraction;       // molar Fe3+/(Fe2+ + Fe3+)
  double log_fo2;               // log10 fO2, fO2 in bar
  double log_fo2_nno;
  double log_fo2_fmq;
  double delta_nno;  // log_fo2 - log_fo2_nno
  double delta_fmq;  // log_fo2 - log_fo2_fmq
  RedoxEvaluation evaluation;
};

// The iron split of a melt whose iron is all in the FeO position of `oxide_wt` (FeOT), at
// `offset` log10 units above `buffer`. The melt structure is evaluated with all iron as FeO,
// and the total is divided with the fixed weights 80 and 72 of the calibration.
RedoxState split_iron(const composition::OxideVector& oxide_wt, double temperature_k,
                      double pressure_kbar, Buffer buffer, double offset);

// The oxygen fugacity at which the Fe2O3 and FeO of `oxide_wt` are in equilibrium.
RedoxState equilibrium_fugacity(const composition::OxideVector& oxide_wt, double temperature_k,
                                double pressure_kbar);

}  // namespace meltredox::redox
