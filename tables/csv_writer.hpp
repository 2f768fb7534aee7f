#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tables/byte_stream.hpp"
#include "tables/number_text.hpp"

namespace meltredox::tables {

// Writes RFC 4180 rows through one fixed buffer: a cell is quoted only when it holds the
// separator, a quote or a line end, rows end with LF, and numbers are written in their shortest
// exact form (or to `digits` significant digits); a NaN is an empty cell. The text is always
// UTF-8: an ill-formed sequence in a cell is written as U+FFFD (tables/utf8_text.hpp).
class CsvWriter {
 public:
  static constexpr std::size_t default_buffer_size = std::size_t{1} << 16;

  explicit CsvWriter(WriteBytes write, char separator = ',', int digits = 0,
                     std::size_t buffer_size = default_buffer_size);
  // A writer without a stream: its buffer grows to hold everything, for `take`.
  CsvWriter(char separator, int digits);

  // Hands what a writer without a stream holds to `into` (its first `size` bytes), whose
  // storage the writer then reuses.
  void take(std::vector<char>& into, std::size_t& size);
  std::size_t size() const { return used_; }

  void text(std::string_view cell);
  // A cell of the engine's own words, made UTF-8 where they quote the input (tables/printable.hpp):
  // not looked at again.
  void own_text(std::string_view cell) { write_text(cell); }
  // Whether the cells may hold ill-formed UTF-8 and are looked at (the default); false for text
  // known to be well-formed (ASCII, or converted from another encoding).
  void check_utf8(bool check) { check_utf8_ = check; }
  // Cells already in CSV form with this writer's separator between them (an unquoted record).
  void cells(std::string_view joined);
  void number(double value) {
    separate();
    if (std::isnan(value)) {
      return;
    }
    make_room(number_text_size);
    char* const out = buffer_.data() + used_;
    char* const end = write_number(out, value, digits_);
    if (decimal_mark_ != '.') {
      std::replace(out, end, '.', decimal_mark_);
    }
    used_ = static_cast<std::size_t>(end - buffer_.data());
  }
  // The decimal mark of the numbers written from now on: '.' (the default) or ','. The caller
  // keeps it apart from the separator.
  void set_decimal_mark(char mark) { decimal_mark_ = mark; }
  void empty() { separate(); }
  void end_row();

  // Hands everything written so far to the stream. Call it before the writer goes away.
  void flush();

 private:
  void separate() {
    if (row_started_) {
      make_room(1);
      buffer_[used_++] = separator_;
    }
    row_started_ = true;
  }
  void write_text(std::string_view cell);
  void append(const char* data, std::size_t size);
  // Room for `size` more bytes: by handing the buffer to the stream, or by growing it when there
  // is no stream.
  void make_room(std::size_t size) {
    if (buffer_.size() - used_ < size) {
      grow(size);
    }
  }
  void grow(std::size_t size);
  void append_quoted(std::string_view cell);

  WriteBytes write_;
  char separator_;
  int digits_;
  char decimal_mark_ = '.';
  bool check_utf8_ = true;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool row_started_ = false;
};

}  // namespace meltredox::tables
