#pragma once

#include "app/melt_record.hpp"
#include "redox/redox_state.hpp"

namespace meltredox::console {

// The record without its iron and offsets, as the library takes a melt.
Melt melt_of(const MeltInput& melt);

// The two calculations on the interactive program's record: FeOT and the offset of the chosen
// buffer for the iron split, Fe2O3 and FeO for the fugacity. The record is not changed.
redox::RedoxState iron_redox_state(const MeltInput& melt, Buffer buffer);
redox::RedoxState oxygen_fugacity(const MeltInput& melt);

}  // namespace meltredox::console
