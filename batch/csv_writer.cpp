#include "batch/csv_writer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "batch/shortest_double.hpp"

namespace meltredox::batch {

namespace {

bool needs_quotes(std::string_view cell) {
  return cell.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

CsvWriter::CsvWriter(WriteBytes write, std::size_t buffer_size)
    : write_(std::move(write)), buffer_(std::max(buffer_size, 2 * shortest_double_size)) {}

void CsvWriter::flush() {
  if (used_ > 0) {
    write_(buffer_.data(), used_);
    used_ = 0;
  }
}

void CsvWriter::append(const char* data, std::size_t size) {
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

void CsvWriter::number(double value) {
  separate();
  if (buffer_.size() - used_ < shortest_double_size) {
    flush();
  }
  used_ = static_cast<std::size_t>(write_shortest(buffer_.data() + used_, value) - buffer_.data());
}

void CsvWriter::end_row() {
  append("\n", 1);
  row_started_ = false;
}

}  // namespace meltredox::batch
