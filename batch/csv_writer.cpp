/*
 * Builds rows in one buffer. Each cell first passes through separate(), which puts the separator
 * before every cell but a row's first, and end_row() clears that state for the next row. Bytes
 * reach the stream when the buffer fills, when a number might not fit, or on flush().
 */
#include "batch/csv_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "tables/number_text.hpp"

namespace meltredox::batch {

// The minimum size ensures that number() has room for its text after a flush, however small a
// buffer is asked for.
CsvWriter::CsvWriter(WriteBytes write, char separator, int digits, std::size_t buffer_size)
    : write_(std::move(write)),
      separator_(separator),
      digits_(digits),
      buffer_(std::max(buffer_size, 4 * tables::number_text_size)) {}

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

// Each piece is copied up to and including its quote, then a second quote is added: a"b comes out
// as "a""b".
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
    append(&separator_, 1);
  }
  row_started_ = true;
}

void CsvWriter::text(std::string_view cell) {
  separate();
  const bool needs_quotes = std::any_of(cell.begin(), cell.end(), [this](char c) {
    return c == separator_ || c == '"' || c == '\r' || c == '\n';
  });
  if (needs_quotes) {
    append_quoted(cell);
  } else {
    append(cell.data(), cell.size());
  }
}

// The whole run counts as one cell here, so only its front may need a separator.
void CsvWriter::cells(std::string_view joined) {
  separate();
  append(joined.data(), joined.size());
}

void CsvWriter::number(double value) {
  separate();
  // The separator is already out, so the columns after a NaN keep their places.
  if (std::isnan(value)) {
    return;
  }
  if (buffer_.size() - used_ < tables::number_text_size) {
    flush();
  }
  char* const out = buffer_.data() + used_;
  used_ = static_cast<std::size_t>(tables::write_number(out, value, digits_) - buffer_.data());
}

void CsvWriter::end_row() {
  append("\n", 1);
  row_started_ = false;
}

}  // namespace meltredox::batch
