/*
 * Fills in the full oxygen speciation from silica and O- by rearranging the two balances; nothing
 * is clamped, so species can come out negative.
 */
#include "model/oxygen_species.hpp"

namespace meltredox::model {

OxygenSpecies species_from_non_bridging(double silica_fraction, double o_non_bridging) {
  const double n = silica_fraction;
  OxygenSpecies species;
  species.o_non_bridging = o_non_bridging;
  species.o_bridging = (4.0 * n - o_non_bridging) / 2.0;
  species.o_free = (1.0 - n) - o_non_bridging / 2.0;
  return species;
}

}  // namespace meltredox::model
