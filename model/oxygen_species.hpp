#pragma once

namespace meltredox::model {

// Oxygen of the melt in moles per mole of melt: bridging O0, non-bridging O- and free O2-.
// Kept on the balances O- + 2 O0 = 4 X(SiO2) and O- + 2 O2- = 2 (1 - X(SiO2)).
struct OxygenSpecies {
  double o_bridging = 0.0;
  double o_non_bridging = 0.0;
  double o_free = 0.0;
};

// Bridging and free oxygen that the two balances give for an amount of non-bridging oxygen.
OxygenSpecies species_from_non_bridging(double silica_fraction, double o_non_bridging);

}  // namespace meltredox::model
