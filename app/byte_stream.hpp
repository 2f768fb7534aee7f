#pragma once

#include <cstddef>

namespace meltredox::console {

// What one read from a byte source gave: `size` bytes, or none with `error` an errno value, or
// neither (size 0, error 0) at the end of the input.
struct ReadResult {
  std::size_t size = 0;
  int error = 0;
};

// Where the replies come from: standard input, or memory in tests and fuzzing.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Blocks until at least one byte or the end of the input has arrived.
  virtual ReadResult read(char* buffer, std::size_t capacity) = 0;
  // True when read() would return at once. The console shows its pending output before a read
  // that would make the user wait, and only then.
  virtual bool ready() = 0;
};

// Where the lines go: standard output or standard error, or memory in tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes; returns 0, or the errno value of the failure (EPIPE when the
  // reader has gone away).
  virtual int write(const char* data, std::size_t size) = 0;
};

}  // namespace meltredox::console
