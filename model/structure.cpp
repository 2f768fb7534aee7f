#include "model/structure.hpp"

#include <cmath>

#include "model/single.hpp"

namespace meltredox {

double network_structural_term(const OxideVector& x, const OxygenSpecies& species) {
  const double network_cations = 2.0 * x[Oxide::Fe2O3] + (2.0 * x[Oxide::Al2O3] + x[Oxide::SiO2]);
  const double r =
      species.o_non_bridging / ((species.o_bridging + species.o_non_bridging) + network_cations);
  const double p = std::pow(r, single(-1.7165f));
  return x[Oxide::SiO2] / (p * single(17.77157f));
}

}  // namespace meltredox
