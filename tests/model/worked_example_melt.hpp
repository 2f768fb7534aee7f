#pragma once

#include "composition/mole_fractions.hpp"
#include "composition/oxide_vector.hpp"

namespace meltredox::test {

// The hydrous basalt of the model's worked examples (wt%), all iron as FeO, as the iron split
// evaluates it: X(SiO2) = 0.5082473.
inline composition::OxideVector worked_example_wt() {
  composition::OxideVector w;
  w[composition::Oxide::H2O] = 1.0;
  w[composition::Oxide::SiO2] = 50.0;
  w[composition::Oxide::TiO2] = 1.5;
  w[composition::Oxide::Al2O3] = 15.0;
  w[composition::Oxide::FeO] = 10.0;
  w[composition::Oxide::MnO] = 0.2;
  w[composition::Oxide::MgO] = 8.0;
  w[composition::Oxide::CaO] = 11.0;
  w[composition::Oxide::Na2O] = 2.5;
  w[composition::Oxide::K2O] = 0.5;
  w[composition::Oxide::P2O5] = 0.2;
  return w;
}

inline composition::OxideVector worked_example_mole_fractions() {
  return mole_fractions(worked_example_wt());
}

}  // namespace meltredox::test
