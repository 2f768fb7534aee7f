#pragma once

#include "app/console.hpp"
#include "app/mode_cycles.hpp"

namespace meltredox::console {

// The title, the reference to the published model and the description of the three modes.
void write_banner(Console& console);

// The program (historically MAIN): the banner once, then "Please input number:" until the reply
// is 1, 2 or 3, then that mode's cycles on the run's one record, every field 0.0 at the start.
[[noreturn]] void run_console(Console& console, CycleBudget& budget);

}  // namespace meltredox::console
