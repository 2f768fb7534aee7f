#pragma once

#include "app/byte_stream.hpp"
#include "app/program_stop.hpp"

namespace meltredox {

// Writes to `err` the one line that tells the user why the program stopped, or nothing when
// there is nothing to tell (the reader of standard output went away, or the cycle cap was
// reached). Quoted replies show bytes other than printable ASCII as \xNN.
void write_stop_message(ByteSink& err, const ProgramStop& stop);

}  // namespace meltredox
