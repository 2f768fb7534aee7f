// meltredox: the iron redox state and the oxygen fugacity of hydrous silicate melts, after the
// ionic-polymerisation model of Moretti (2005), at the console.

#include <unistd.h>

#include "app/fd_stream.hpp"
#include "app/run_program.hpp"

int main() {
  meltredox::FdSource input(STDIN_FILENO);
  meltredox::FdSink output(STDOUT_FILENO);
  meltredox::FdSink errors(STDERR_FILENO);
  return meltredox::run_program(input, output, errors);
}
