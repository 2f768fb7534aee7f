#pragma once

#include <span>

#include "app/byte_stream.hpp"
#include "app/run_program.hpp"

namespace meltredox::console {

// The program as started with `arguments` (those after the program's name): without any it runs
// the calculator (run_program with `options`); --help and --version write their text to `out`;
// anything else is refused with a usage line on `err`. Returns the exit status.
int run_command_line(std::span<const char* const> arguments, ByteSource& in, ByteSink& out,
                     ByteSink& err, const RunOptions& options);

}  // namespace meltredox::console
