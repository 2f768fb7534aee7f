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
                           const console::RunOptions& options = {}) {
  console::MemorySource in(input, chunk);
  console::StringSink out;
  console::StringSink err;
  const int status = console::run_program(in, out, err, options);
  return {status, out.text(), err.text()};
}

// Both streams into one record, to see the order in which they were written.
class SharedLog final : public console::ByteSink {
 public:
  SharedLog(std::string& log, char tag) : log_(log), tag_(tag) {}
  int write(const char* data, std::size_t size) override {
    log_ += tag_;
    log_.append(data, size);
    return 0;
  }

 private:
  std::string& log_;
  char tag_;
};

inline constexpr std::string_view end_of_file_message =
    "meltredox: end of file during a read: the input ended before the reply that was asked for\n";

}  // namespace meltredox::test
