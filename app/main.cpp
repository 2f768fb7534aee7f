#include <cstdio>

#include "redox/redox_state.hpp"

int main() {
  meltredox::MeltInput m;
  m.h2o_total_wt = 1.0; m.sio2_wt = 50.0; m.tio2_wt = 1.5; m.al2o3_wt = 15.0; m.feo_total_wt = 10.0;
  m.mno_wt = 0.2; m.mgo_wt = 8.0; m.cao_wt = 11.0; m.na2o_wt = 2.5; m.k2o_wt = 0.5; m.p2o5_wt = 0.2;
  m.pressure_kbar = 1.0; m.temperature_k = 1473.15;
  auto s = meltredox::iron_redox_state(m, meltredox::OxygenBuffer::NNO);
  std::printf("%.7g %.7g R=%.7g den=%.7g f=%.7g st=%.7g\n", s.fe2o3_wt, s.feo_wt, s.ferrous_ferric_ratio, s.evaluation.redox_denominator, s.evaluation.free_oxygen_fraction, s.evaluation.structural_term);
  m.fe2o3_wt = 1.6; m.feo_wt = 8.4;
  auto t = meltredox::oxygen_fugacity(m);
  std::printf("%.7g %.7g %.7g\n", t.delta_nno, t.delta_fmq, t.log_fo2);
}
