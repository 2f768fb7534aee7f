#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/byte_stream.hpp"

namespace meltredox::console {

// Replies held in memory, handed out at most `chunk` bytes per read, so that tests and the
// fuzzer can cut the input at every byte. Always ready: it never makes anyone wait.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunk = 65536)
      : rest_(bytes), chunk_(chunk == 0 ? 1 : chunk) {}
  ReadResult read(char* buffer, std::size_t capacity) override;
  bool ready() override { return true; }

 private:
  std::string_view rest_;
  std::size_t chunk_;
};

// Collects everything written to it; or fails every write with `error`, an errno value.
class StringSink final : public ByteSink {
 public:
  StringSink() = default;
  explicit StringSink(int error) : error_(error) {}
  int write(const char* data, std::size_t size) override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  int error_ = 0;
};

}  // namespace meltredox::console
