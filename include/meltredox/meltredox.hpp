#pragma once

// meltredox: the iron redox state and the oxygen fugacity of a hydrous silicate melt after the
// ionic-polymerisation model of Moretti (2005), Annals of Geophysics 48, 583-608.
//
//   meltredox::Melt melt{.sio2_wt = 50.0, .tio2_wt = 1.5, ...};
//   meltredox::Conditions at{.temperature_k = 1473.15, .pressure_kbar = 1.0};
//   meltredox::Result r = meltredox::iron_split(melt, 10.0, at, {meltredox::Buffer::NNO, 0.0});
//   // r.status, r.fe2o3_wt, r.feo_wt, r.fe3_fet, r.delta_fmq, r.o_free, r.k18, ...
//
// Every function is pure: no I/O, no state between calls, safe to call from many threads.

#include "meltredox/calculate.hpp"
#include "meltredox/columns.hpp"
#include "meltredox/inputs.hpp"
#include "meltredox/published_models.hpp"
#include "meltredox/quantity_table.hpp"
#include "meltredox/result.hpp"
#include "meltredox/status.hpp"
#include "meltredox/version.hpp"
