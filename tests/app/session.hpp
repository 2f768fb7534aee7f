#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/memory_stream.hpp"
#include "app/run_program.hpp"

namespace meltredox::test {

// What one whole run of the calculator gave.
struct Session {
  int status;
  std::string out;
  std::string err;
};

// Runs the program in-process on `input`, handed out `chunk` bytes per read.
inline Session run_session(std::string_view input, std::size_t chunk = 65536,
                           const RunLimits& limits = {}) {
  MemorySource in(input, chunk);
  StringSink out;
  StringSink err;
  const int status = run_program(in, out, err, limits);
  return {status, out.text(), err.text()};
}

inline constexpr std::string_view end_of_file_message =
    "meltredox: end of file during a read: the input ended before the reply that was asked for\n";

}  // namespace meltredox::test
