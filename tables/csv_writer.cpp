/*
 * Cells are copied into one buffer, of which the first used_ bytes are filled, and leave it
 * through the stream or through take. Each cell goes through separate first, which puts a
 * separator before it unless it opens the row, and end_row makes the next cell an opening one
 * again. When room runs out, a writer with a stream flushes and refills the buffer, while one
 * without a stream enlarges it.
 */
#include "tables/csv_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "tables/number_text.hpp"
#include "tables/utf8_text.hpp"

namespace meltredox::tables {

// The lower limit on the buffer lets number write straight into it: after a flush there is room
// for at least one whole number, however small a size was asked for.
CsvWriter::CsvWriter(WriteBytes write, char separator, int digits, std::size_t buffer_size)
    : write_(std::move(write)),
      separator_(separator),
      digits_(digits),
      buffer_(std::max(buffer_size, 4 * number_text_size)) {}

CsvWriter::CsvWriter(char separator, int digits)
    : separator_(separator), digits_(digits), buffer_(default_buffer_size) {}

void CsvWriter::take(std::vector<char>& into, std::size_t& size) {
  // The vectors are swapped whole, never shrunk, so that their bytes are not cleared anew.
  into.swap(buffer_);
  size = used_;
  // A vector handed in for the first time may be empty, so it is brought up to the usual size
  // before it serves as the buffer.
  if (buffer_.size() < default_buffer_size) {
    buffer_.resize(default_buffer_size);
  }
  used_ = 0;
  row_started_ = false;
}

void CsvWriter::grow(std::size_t size) {
  if (write_) {
    flush();
    return;
  }
  // Doubling keeps repeated appends from copying the buffer each time. A large request wins over
  // it: with 65536 bytes, 60000 of them used, a request for 100000 gives 160000, not 131072.
  buffer_.resize(std::max(2 * buffer_.size(), used_ + size));
}

void CsvWriter::flush() {
  if (used_ > 0 && write_) {
    write_(buffer_.data(), used_);
    used_ = 0;
  }
}

void CsvWriter::append(const char* data, std::size_t size) {
  if (size == 0) {
    return;  // an empty cell's data may be null
  }
  // Without a stream the room is made here, so the copy below fits and the loop, whose flush would
  // free nothing, is not reached.
  if (!write_) {
    make_room(size);
  }
  if (size <= buffer_.size() - used_) {
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
    return;
  }
  // With a stream, a cell may be longer than the space left or even than the buffer: with 10 bytes
  // free, 25 bytes go in as 10, then a flush, then 15.
  while (size > 0) {
    if (used_ == buffer_.size()) {
      flush();
    }
    const std::size_t part = std::min(size, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, data, part);
    used_ += part;
    data += part;
    size -= part;
  }
}

void CsvWriter::append_quoted(std::string_view cell) {
  append("\"", 1);
  // Each pass copies up to and including a quote, then adds a second one, so a"b is written as
  // "a""b".
  for (std::size_t quote; (quote = cell.find('"')) != std::string_view::npos;) {
    append(cell.data(), quote + 1);
    append("\"", 1);
    cell.remove_prefix(quote + 1);
  }
  append(cell.data(), cell.size());
  append("\"", 1);
}

void CsvWriter::text(std::string_view cell) {
  if (check_utf8_ && ill_formed_at(cell) != std::string_view::npos) {
    write_text(well_formed(cell));
    return;
  }
  write_text(cell);
}

void CsvWriter::write_text(std::string_view cell) {
  // A row whose first cell starts with '#' would read back as a comment line.
  const bool comment_like = !row_started_ && !cell.empty() && cell.front() == '#';
  // This sets row_started_, so the test for a first cell has to come before it.
  separate();
  const bool needs_quotes = comment_like || std::any_of(cell.begin(), cell.end(), [this](char c) {
                              return c == separator_ || c == '"' || c == '\r' || c == '\n';
                            });
  if (needs_quotes) {
    append_quoted(cell);
  } else {
    append(cell.data(), cell.size());
  }
}

void CsvWriter::cells(std::string_view joined) {
  // The joined cells count as one here: one separator goes in front, and those between them are
  // already in the text.
  separate();
  if (check_utf8_ && ill_formed_at(joined) != std::string_view::npos) {
    const std::string fixed = well_formed(joined);
    append(fixed.data(), fixed.size());
    return;
  }
  append(joined.data(), joined.size());
}

void CsvWriter::end_row() {
  make_room(1);
  buffer_[used_++] = '\n';
  row_started_ = false;
}

}  // namespace meltredox::tables
