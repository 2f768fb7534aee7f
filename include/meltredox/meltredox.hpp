#pragma once

// meltredox: the iron redox state and the oxygen fugacity of a hydrous silicate melt after the
// ionic-polymerisation model of Moretti (2005), Annals of Geophysics 48, 583-608.
//
// Two plain functions on plain records:
//
//   meltredox::MeltInput melt;            // wt% oxides, T in K, P in kbar, offsets in log10 units
//   melt.feo_total_wt = 10.0;  ...
//   melt.delta_nno = 0.0;
//   meltredox::RedoxState split = meltredox::iron_redox_state(melt, meltredox::OxygenBuffer::NNO);
//   // split.fe2o3_wt, split.feo_wt, split.ferric_fraction, split.evaluation.k18, ...
//
//   melt.fe2o3_wt = 1.6;  melt.feo_wt = 8.4;
//   meltredox::RedoxState fugacity = meltredox::oxygen_fugacity(melt);
//   // fugacity.delta_nno, fugacity.delta_fmq, fugacity.log_fo2, ...
//
// Both are pure (no I/O, no state between calls, safe to call from several threads at once) and
// return every quantity of the model's redox evaluation together with how the Newton iteration
// of the polymerisation equilibrium ended. The console program calls exactly these functions.

#include <string_view>

#include "meltredox/version.hpp"
#include "redox/melt_input.hpp"
#include "redox/redox_evaluation.hpp"
#include "redox/redox_state.hpp"
#include "solvers/newton.hpp"
