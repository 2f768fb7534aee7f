#pragma once

#include "composition/oxide_vector.hpp"
#include "model/oxygen_species.hpp"

namespace meltredox::model {

// Structural term of the anion total: X(SiO2) r^1.7165 / 17.77157, with r the share of
// non-bridging oxygen among the oxygens and the network cations Si, Al and Fe3+ (not P).
// Without silica r vanishes and so does the term; a negative r (pure silica, where O- ends
// a hair below zero) makes it NaN. (Historically CAL_STRUCTURE.)
double network_structural_term(const composition::OxideVector& mole_fraction,
                               const OxygenSpecies& species);

}  // namespace meltredox::model
