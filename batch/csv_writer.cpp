#include "batch/csv_writer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "batch/shortest_double.hpp"

namespace meltredox::batch {

namespace {

bool needs_quotes(std::string_view cell) {
  for (const char c : cell) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') {
      return true;
    }
  }
  return false;
}

}  // namespace

CsvWriter::CsvWriter(WriteBytes write, std::size_t buffer_size)
    : write_(std::move(write)), buffer_(std::max(buffer_size, 4 * shortest_double_size)) {}

void CsvWriter::flush() {
  if (used_ > 0) {
    write_(buffer_.data(), used_);
    used_ = 0;
  }
}

void CsvWriter::append(const char* data, std::size_t size) {
  if (size <= buffer_.size() - used_) {
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
    return;
  }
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
  for (std::size_t quote; (quote = cell.find('"')) != std::string_view::npos;) {
    append(cell.data(), quote + 1);
    append("\"", 1);
    cell.remove_prefix(quote + 1);
  }
  append(cell.data(), cell.size());
  append("\"", 1);
}

void CsvWriter::separate() {
  if (row_started_) {
    append(",", 1);
  }
  row_started_ = true;
}

void CsvWriter::text(std::string_view cell) {
  separate();
  if (needs_quotes(cell)) {
    append_quoted(cell);
  } else {
    append(cell.data(), cell.size());
  }
}

void CsvWriter::cells(std::string_view joined) {
  separate();
  append(joined.data(), joined.size());
}

void CsvWriter::number(double value) {
  numbers(&value, 1);
}

void CsvWriter::numbers(const double* values, std::size_t count) {
  constexpr std::size_t room = shortest_double_size + 1;  // with its comma
  const std::size_t per_pass = buffer_.size() / room;
  while (count > 0) {
    const std::size_t now = std::min(count, per_pass);
    if (buffer_.size() - used_ < now * room) {
      flush();
    }
    char* const out = buffer_.data() + used_;
    used_ = static_cast<std::size_t>(write_shortest_cells(out, values, now, row_started_) -
                                     buffer_.data());
    row_started_ = true;
    values += now;
    count -= now;
  }
}

void CsvWriter::end_row() {
  append("\n", 1);
  row_started_ = false;
}

}  // namespace meltredox::batch
