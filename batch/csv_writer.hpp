#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "batch/byte_stream.hpp"

namespace meltredox::batch {

// Writes RFC 4180 rows through one fixed buffer: a cell is quoted only when it holds the
// separator, a quote or a line end, rows end with LF, and numbers are written in their shortest
// exact form (or to `digits` significant digits); a NaN is an empty cell.
class CsvWriter {
 public:
  static constexpr std::size_t default_buffer_size = std::size_t{1} << 16;

  explicit CsvWriter(WriteBytes write, char separator = ',', int digits = 0,
                     std::size_t buffer_size = default_buffer_size);

  void text(std::string_view cell);
  // Cells already in CSV form with this writer's separator between them (an unquoted record).
  void cells(std::string_view joined);
  void number(double value);
  // Whole rows of CSV text, written as they are between two rows.
  void raw(std::string_view rows) { append(rows.data(), rows.size()); }
  void empty() { separate(); }
  void end_row();

  // Hands everything written so far to the stream. Call it before the writer goes away.
  void flush();

 private:
  void separate();
  void append(const char* data, std::size_t size);
  void append_quoted(std::string_view cell);

  WriteBytes write_;
  char separator_;
  int digits_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool row_started_ = false;
};

}  // namespace meltredox::batch
