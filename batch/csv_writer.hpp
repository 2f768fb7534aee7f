#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "batch/byte_stream.hpp"

namespace meltredox::batch {

// Writes RFC 4180 rows through one fixed buffer: a cell is quoted only when it holds a comma,
// a quote or a line end, rows end with LF, and numbers are written in their shortest exact form.
class CsvWriter {
 public:
  static constexpr std::size_t default_buffer_size = std::size_t{1} << 20;

  explicit CsvWriter(WriteBytes write, std::size_t buffer_size = default_buffer_size);

  void text(std::string_view cell);
  // Cells already in CSV form, commas between them (an unquoted input record).
  void cells(std::string_view joined);
  void number(double value);
  void numbers(const double* values, std::size_t count);
  void empty() { separate(); }
  void end_row();

  // Hands everything written so far to the stream. Call it before the writer goes away.
  void flush();

 private:
  void separate();
  void append(const char* data, std::size_t size);
  void append_quoted(std::string_view cell);

  WriteBytes write_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool row_started_ = false;
};

}  // namespace meltredox::batch
