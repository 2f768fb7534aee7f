#include "composition/mole_fractions.hpp"

#include "composition/oxide_table.hpp"

namespace meltredox::composition {

OxideVector mole_fractions(const OxideVector& weight_percent) {
  OxideVector mole_fraction;
  // The total is accumulated in position order from the stored quotients; the order fixes the
  // last bits of every fraction.
  double n_total = 0.0;
  for (std::size_t i = 0; i < oxide_count; ++i) {
    mole_fraction[i] = weight_percent[i] / oxide_molar_mass[i];
    n_total = n_total + mole_fraction[i];
  }
  for (std::size_t i = 0; i < oxide_count; ++i) {
    mole_fraction[i] = mole_fraction[i] / n_total;
  }
  return mole_fraction;
}

}  // namespace meltredox::composition
