#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "app/byte_stream.hpp"

namespace meltredox::console {

// Collects the console's lines and hands them to the sink in large writes: when full, when the
// program is about to wait for a reply, and when it stops. A session read from a file thus runs
// at memory speed, while a person at a terminal still sees each prompt before typing.
class OutputBuffer {
 public:
  static constexpr std::size_t capacity = 64 * 1024;

  explicit OutputBuffer(ByteSink& sink) : sink_(sink) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void append(std::string_view bytes) {
    if (bytes.size() > capacity - size_) {
      flush();
      if (bytes.size() > capacity) {
        write_out(bytes.data(), bytes.size());
        return;
      }
    }
    std::memcpy(bytes_.data() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  // The first `size` bytes of `slot`, by one copy of the whole slot when it fits: a copy of a
  // fixed size needs no branches on the length, which varies from line to line.
  template <std::size_t SlotSize>
  void append_from_slot(const std::array<char, SlotSize>& slot, std::size_t size) {
    if (SlotSize <= capacity - size_) {
      std::memcpy(bytes_.data() + size_, slot.data(), SlotSize);
      size_ += size;
      return;
    }
    append({slot.data(), size});
  }

  void append_blanks(std::size_t count) {
    if (count <= capacity - size_) {
      std::memset(bytes_.data() + size_, ' ', count);
      size_ += count;
      return;
    }
    append_blanks_in_pieces(count);
  }

  // `lead`, the bytes and a line end: the common line in one step.
  void append_line(char lead, std::string_view bytes) {
    if (bytes.size() + 2 > capacity - size_) {
      append({&lead, 1});
      append(bytes);
      append("\n");
      return;
    }
    char* at = bytes_.data() + size_;
    *at = lead;
    std::memcpy(at + 1, bytes.data(), bytes.size());
    at[bytes.size() + 1] = '\n';
    size_ += bytes.size() + 2;
  }

  // Throws ProgramStop (write_failed) when the sink refuses the bytes.
  void flush();

 private:
  void append_blanks_in_pieces(std::size_t count);
  void write_out(const char* data, std::size_t size);

  ByteSink& sink_;
  std::size_t size_ = 0;
  std::array<char, capacity> bytes_;
};

}  // namespace meltredox::console
