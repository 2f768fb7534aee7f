// meltredox: the iron redox state and the oxygen fugacity of hydrous silicate melts, after the
// ionic-polymerisation model of Moretti (2005), at the console.

#include <unistd.h>

#include <cstddef>
#include <span>

#include "app/command_line.hpp"
#include "app/fd_stream.hpp"

int main(int argc, char** argv) {
  meltredox::console::FdSource input(STDIN_FILENO);
  meltredox::console::FdSink output(STDOUT_FILENO);
  meltredox::console::FdSink errors(STDERR_FILENO);
  // A person typing at a terminal is helped along; a prepared session keeps the strict rules.
  const meltredox::console::RunOptions options{.terminal = ::isatty(STDIN_FILENO) == 1};
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  return meltredox::console::run_command_line(arguments, input, output, errors, options);
}
