#include "app/output_buffer.hpp"

#include <algorithm>

#include "app/program_stop.hpp"

namespace meltredox::console {

void OutputBuffer::append_blanks_in_pieces(std::size_t count) {
  static constexpr std::string_view blanks =
      "                                                                ";
  while (count > 0) {
    const std::size_t piece = std::min(count, blanks.size());
    append(blanks.substr(0, piece));
    count -= piece;
  }
}

void OutputBuffer::flush() {
  const std::size_t size = size_;
  // Emptied first, so that a failed write is not tried again on the way out.
  size_ = 0;
  if (size > 0) {
    write_out(bytes_.data(), size);
  }
}

void OutputBuffer::write_out(const char* data, std::size_t size) {
  if (const int error = sink_.write(data, size); error != 0) {
    throw ProgramStop(StopReason::write_failed, error);
  }
}

}  // namespace meltredox::console
