#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "batch/column_layout.hpp"
#include "batch/csv_reader.hpp"
#include "batch/csv_writer.hpp"

namespace meltredox::batch {

// What the run tells its user besides the output table.
struct BatchReport {
  std::function<void(std::string_view text)> notice;  // about the table as a whole
  std::function<void(std::uint64_t line, std::string_view reason)> row_error;
  std::function<void(std::uint64_t bytes_consumed, std::uint64_t rows)> progress;  // now and then
};

struct BatchSummary {
  std::uint64_t rows = 0;
  std::uint64_t failed_rows = 0;
};

// One table: its header is read on construction (TableError if the table cannot be computed,
// before anything is written), then `run` streams every row through the model.
class BatchTable {
 public:
  static constexpr std::uint64_t progress_interval = 16384;  // rows between progress calls

  BatchTable(CsvReader& reader, BatchReport report);

  const ColumnLayout& layout() const { return layout_; }

  // Writes the header and one row for every input row, in input order. Blank rows (no cells or
  // only empty ones) are skipped. A row that cannot be read or refused keeps its input cells and
  // gets empty results and the reason in `error`.
  BatchSummary run(CsvWriter& writer);

 private:
  void write_input_cells(CsvWriter& writer, CsvRecord& record) const;
  void fail_row(CsvWriter& writer, CsvRecord& record, std::string_view reason);

  CsvReader& reader_;
  BatchReport report_;
  ColumnLayout layout_;
  CsvRecord record_;
  BatchSummary summary_;
};

}  // namespace meltredox::batch
