#pragma once

#include "app/console.hpp"
#include "app/melt_record.hpp"

namespace meltredox::console {

// The dialogue of one cycle: the mode's header, then one prompt and one reply per input value.
// Each returns false as soon as a check refuses a value (the cycle then starts again, without a
// message but at a terminal) and true when every value of the mode has been read and passed.

// Mode 1: the offset from NNO, pressure, temperature, water and the oxides with all iron as FeO.
bool ask_iron_split_at_nno(Console& console, MeltInput& melt);

// Mode 2: the same with the offset from FMQ.
bool ask_iron_split_at_fmq(Console& console, MeltInput& melt);

// Mode 3: pressure, temperature, water and the oxides with the iron as Fe2O3 and FeO, neither
// of which may be zero.
bool ask_iron_redox_state(Console& console, MeltInput& melt);

}  // namespace meltredox::console
