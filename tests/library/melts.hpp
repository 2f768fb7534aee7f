#pragma once

#include <meltredox/meltredox.hpp>

#include "app/record_calculations.hpp"

namespace meltredox::test {

// The hydrous basalt of the worked examples, 1473.15 K and 1 kbar.
inline Melt basalt() {
  return {.sio2_wt = 50.0,
          .tio2_wt = 1.5,
          .al2o3_wt = 15.0,
          .mno_wt = 0.2,
          .mgo_wt = 8.0,
          .cao_wt = 11.0,
          .na2o_wt = 2.5,
          .k2o_wt = 0.5,
          .p2o5_wt = 0.2,
          .h2o_wt = 1.0};
}

inline Conditions basalt_conditions() {
  return {1473.15, 1.0};
}

using console::melt_of;

}  // namespace meltredox::test
