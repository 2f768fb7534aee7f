#pragma once

#include "composition/oxide_vector.hpp"
#include "model/oxygen_species.hpp"

namespace meltredox::model {

// Hydroxyl formation constant k_oh = exp(2 * -1.335) (the coefficient in single precision) and
// its square root, the constant of the mass-action law s (w - y)(O- - y) = Z y. Both are fixed,
// so they are written out here instead of being recomputed in every evaluation; a test checks
// them against the C library's exp and sqrt.
inline constexpr double hydroxyl_constant = 0x1.1ba83742fb11bp-4;       // 0.0692522200258207
inline constexpr double hydroxyl_constant_root = 0x1.0d79558892444p-2;  // 0.2631581654173412

// Hydroxyl y: the smaller root of the mass-action law, from the water X(H2O), the uncorrected
// non-bridging oxygen and the cation total Z (formed before any hydroxyl correction).
// (Historically CAL_HYDROXYL.)
double hydroxyl_from_water(double cation_total, const OxygenSpecies& species,
                           const composition::OxideVector& mole_fraction);

// Takes the hydroxyl out of the non-bridging oxygen and rebalances O0 and O2-; the
// polymerisation equation is deliberately not solved again. (Historically CAL_OXYGEN_2.)
OxygenSpecies hydroxyl_corrected_species(const composition::OxideVector& mole_fraction,
                                         double hydroxyl, const OxygenSpecies& species);

}  // namespace meltredox::model
