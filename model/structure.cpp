/*
 * Evaluates the silica-weighted structural term by dividing by a negative power of the
 * non-bridging share.
 */
#include "model/structure.hpp"

#include <cmath>

#include "model/single.hpp"

namespace meltredox::model {

double network_structural_term(const composition::OxideVector& x, const OxygenSpecies& species) {
  const double network_cations = 2.0 * x[composition::Oxide::Fe2O3] +
                                 (2.0 * x[composition::Oxide::Al2O3] + x[composition::Oxide::SiO2]);
  const double r =
      species.o_non_bridging / ((species.o_bridging + species.o_non_bridging) + network_cations);
  // The exponent is negative, so r = 0 makes p infinite and the quotient below 0.
  const double p = std::pow(r, single(-1.7165f));
  return x[composition::Oxide::SiO2] / (p * single(17.77157f));
}

}  // namespace meltredox::model
