#pragma once

#include "app/byte_stream.hpp"

namespace meltredox::console {

// Standard input, read with read(2) so that the console knows when a read would block.
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  ReadResult read(char* buffer, std::size_t capacity) override;
  bool ready() override;

 private:
  int fd_;
};

// Standard output or standard error, written with write(2).
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  int write(const char* data, std::size_t size) override;

 private:
  int fd_;
};

}  // namespace meltredox::console
