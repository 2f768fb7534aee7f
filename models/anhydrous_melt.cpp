/*
 * Expresses ferric oxide as ferrous by mass, two FeO for each Fe2O3.
 */
#include "models/anhydrous_melt.hpp"

#include "models/molar_masses.hpp"

namespace meltredox::models {

double total_iron_as_feo(double fe2o3_wt, double feo_wt) {
  return feo_wt + fe2o3_wt * (2.0 * molar_mass::feo / molar_mass::fe2o3);
}

}  // namespace meltredox::models
