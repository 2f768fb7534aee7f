#pragma once

#include "redox/melt_input.hpp"
#include "redox/redox_evaluation.hpp"

namespace meltredox {

enum class OxygenBuffer { NNO, FMQ };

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

// Fe2O3 and FeO (wt%) of a melt whose iron is given as FeO total (`feo_total_wt`), at the
// oxygen fugacity `delta_nno` (NNO) or `delta_fmq` (FMQ) above the chosen buffer.
// The melt structure is evaluated with all iron as FeO, and the total is split with the
// fixed weights 80 and 72 of the calibration. The input is not changed.
RedoxState iron_redox_state(const MeltInput& melt, OxygenBuffer buffer);

// The oxygen fugacity (as offsets from NNO and FMQ) at which the melt's `fe2o3_wt` and
// `feo_wt` are in equilibrium. The input is not changed.
RedoxState oxygen_fugacity(const MeltInput& melt);

}  // namespace meltredox
