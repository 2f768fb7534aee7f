/*
 * Lays a melt's contents out as the vector that the redox calculations index by oxide. The two
 * iron weights come as arguments, so the same melt can be combined with different iron states.
 */
#pragma once

#include "composition/oxide_vector.hpp"
#include "meltredox/inputs.hpp"

namespace meltredox::redox {

// The model's weight-percent vector of a melt with its iron as given (CO2 always 0).
inline composition::OxideVector oxide_weights(const Melt& m, double fe2o3_wt, double feo_wt) {
  composition::OxideVector w;
  w[composition::Oxide::CO2] = 0.0;
  w[composition::Oxide::H2O] = m.h2o_wt;
  w[composition::Oxide::SiO2] = m.sio2_wt;
  w[composition::Oxide::TiO2] = m.tio2_wt;
  w[composition::Oxide::Al2O3] = m.al2o3_wt;
  // Weights are copied without conversion; for total iron as FeO, pass 0 here and the total as
  // feo_wt.
  w[composition::Oxide::Fe2O3] = fe2o3_wt;
  w[composition::Oxide::FeO] = feo_wt;
  w[composition::Oxide::MnO] = m.mno_wt;
  w[composition::Oxide::MgO] = m.mgo_wt;
  w[composition::Oxide::CaO] = m.cao_wt;
  w[composition::Oxide::Na2O] = m.na2o_wt;
  w[composition::Oxide::K2O] = m.k2o_wt;
  w[composition::Oxide::P2O5] = m.p2o5_wt;
  return w;
}

}  // namespace meltredox::redox
