#pragma once

#include <string>

namespace meltredox::batch {

// The footer of --help: the input columns the table engine reads and the columns it appends, as
// its registry of quantities and its list of output columns give them, so that the help cannot
// drift from what the program does.
std::string columns_help();

}  // namespace meltredox::batch
