/*
 * Serves input from a shrinking view of memory and gathers output in a string.
 */
#include "app/memory_stream.hpp"

#include <algorithm>
#include <cstring>

namespace meltredox::console {

ReadResult MemorySource::read(char* buffer, std::size_t capacity) {
  // With 7 bytes left, ample capacity and a chunk of 3, reads give 3, 3, 1, then 0 for the end.
  const std::size_t size = std::min({rest_.size(), capacity, chunk_});
  if (size > 0) {
    std::memcpy(buffer, rest_.data(), size);
    rest_.remove_prefix(size);
  }
  return {size, 0};
}

int StringSink::write(const char* data, std::size_t size) {
  if (error_ != 0) {
    return error_;
  }
  text_.append(data, size);
  return 0;
}

}  // namespace meltredox::console
