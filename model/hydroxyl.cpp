#include "model/hydroxyl.hpp"

#include <cmath>

namespace meltredox::model {

double hydroxyl_from_water(double cation_total, const OxygenSpecies& species,
                           const composition::OxideVector& mole_fraction) {
  const double k_oh = hydroxyl_constant;
  const double s = hydroxyl_constant_root;
  const double w = mole_fraction[composition::Oxide::H2O] * 2.0;  // two hydrogens per water
  const double o_minus = species.o_non_bridging;
  // The quadratic formula with the minus sign, without a rearrangement that would avoid the
  // cancellation: the model's values carry exactly this rounding.
  const double b = (s * w + s * o_minus) + cation_total;
  const double q = b * b - ((k_oh * 4.0) * w) * o_minus;
  return ((b - std::sqrt(q)) / 2.0) / s;
}

OxygenSpecies hydroxyl_corrected_species(const composition::OxideVector& mole_fraction,
                                         double hydroxyl, const OxygenSpecies& species) {
  return species_from_non_bridging(mole_fraction[composition::Oxide::SiO2],
                                   species.o_non_bridging - hydroxyl);
}

}  // namespace meltredox::model
