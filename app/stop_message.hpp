#pragma once

#include "app/byte_stream.hpp"
#include "app/message_line.hpp"
#include "app/program_stop.hpp"

namespace meltredox::console {

// Writes to `err` the one line that tells the user why the program stopped, or nothing when
// there is nothing to tell (the reader of standard output went away, or the cycle cap was
// reached). Quoted replies show bytes other than printable ASCII as \xNN.
void write_stop_message(ByteSink& err, const ProgramStop& stop);

// What was wrong with a reply that could not be read (`stop` one of is_unreadable_reply's
// reasons): the reply quoted, and why, as in "\"147o\" is not a number".
void describe_unreadable_reply(MessageLine& line, const ProgramStop& stop);

}  // namespace meltredox::console
