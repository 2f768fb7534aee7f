#pragma once

#include "app/melt_record.hpp"

namespace meltredox::test {

// The hydrous basalt of the worked examples at 1473.15 K and 1 kbar: total iron 10 wt% as FeO
// for the iron split, typed as 1.6 wt% Fe2O3 and 8.4 wt% FeO for the fugacity.
inline console::MeltInput worked_example_input() {
  console::MeltInput m;
  m.pressure_kbar = 1.0;
  m.temperature_k = 1473.15;
  m.h2o_total_wt = 1.0;
  m.sio2_wt = 50.0;
  m.tio2_wt = 1.5;
  m.al2o3_wt = 15.0;
  m.feo_total_wt = 10.0;
  m.fe2o3_wt = 1.6;
  m.feo_wt = 8.4;
  m.mno_wt = 0.2;
  m.mgo_wt = 8.0;
  m.cao_wt = 11.0;
  m.na2o_wt = 2.5;
  m.k2o_wt = 0.5;
  m.p2o5_wt = 0.2;
  return m;
}

// Melts from rhyolite to picrite under a range of conditions, for the invariants.
inline console::MeltInput varied_input(int index) {
  console::MeltInput m = worked_example_input();
  const double sio2[] = {76.0, 60.0, 50.0, 45.0, 42.0};
  const double mgo[] = {0.1, 3.0, 8.0, 24.0, 10.0};
  const double water[] = {6.0, 3.0, 0.0, 1.5, 2.0};
  const double temperature[] = {1050.0, 1250.0, 1473.15, 1700.0, 1350.0};
  const double pressure[] = {2.0, 0.0, 10.0, 25.0, 0.5};
  const int i = index % 5;
  m.sio2_wt = sio2[i];
  m.mgo_wt = mgo[i];
  m.h2o_total_wt = water[i];
  m.temperature_k = temperature[i];
  m.pressure_kbar = pressure[i];
  return m;
}

inline constexpr int varied_input_count = 5;

}  // namespace meltredox::test
