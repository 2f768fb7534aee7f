#pragma once

#include "app/melt_record.hpp"
#include "meltredox/meltredox.hpp"

namespace meltredox::console {

// The record without its iron and offsets, as the library takes a melt.
Melt melt_of(const MeltInput& melt);

// The two calculations on the interactive program's record, unchecked as the program runs them
// (every number as the arithmetic gives it): FeOT and the offset of the chosen buffer for the
// iron split, Fe2O3 and FeO for the fugacity. The record is not changed.
Result iron_redox_state(const MeltInput& melt, Buffer buffer);
Result oxygen_fugacity(const MeltInput& melt);

}  // namespace meltredox::console
