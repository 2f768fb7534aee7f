#pragma once

#include "composition/oxide_vector.hpp"
#include "meltredox/inputs.hpp"
#include "redox/melt_input.hpp"

namespace meltredox {

// The model's weight-percent vector of a melt with its iron as given (CO2 always 0).
inline OxideVector oxide_weights(const Melt& m, double fe2o3_wt, double feo_wt) {
  OxideVector w;
  w[Oxide::CO2] = 0.0;
  w[Oxide::H2O] = m.h2o_wt;
  w[Oxide::SiO2] = m.sio2_wt;
  w[Oxide::TiO2] = m.tio2_wt;
  w[Oxide::Al2O3] = m.al2o3_wt;
  w[Oxide::Fe2O3] = fe2o3_wt;
  w[Oxide::FeO] = feo_wt;
  w[Oxide::MnO] = m.mno_wt;
  w[Oxide::MgO] = m.mgo_wt;
  w[Oxide::CaO] = m.cao_wt;
  w[Oxide::Na2O] = m.na2o_wt;
  w[Oxide::K2O] = m.k2o_wt;
  w[Oxide::P2O5] = m.p2o5_wt;
  return w;
}

// The interactive program's record without its iron and offsets.
inline Melt melt_of(const MeltInput& m) {
  return {m.sio2_wt, m.tio2_wt, m.al2o3_wt, m.mno_wt,  m.mgo_wt,
          m.cao_wt,  m.na2o_wt, m.k2o_wt,   m.p2o5_wt, m.h2o_total_wt};
}

}  // namespace meltredox
