#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "models/redox_models.hpp"
#include "tables/byte_stream.hpp"
#include "tables/chunk_plan.hpp"
#include "tables/comment_rows.hpp"
#include "tables/csv_chunk.hpp"
#include "tables/csv_reader.hpp"
#include "tables/table_error.hpp"
#include "tables/table_layout.hpp"
#include "tables/table_options.hpp"
#include "tables/text_decoding.hpp"
#include "uncertainty/monte_carlo.hpp"

namespace meltredox::tables {

struct RowChunk;

// A run's settings (the options every front end reads alike, tables/table_options.hpp) and what
// the CSV run adds to them.
struct CsvTableOptions : TableSettings {
  bool missing_as_zero = false;
  // How the user asks for draws, in the notice of a table whose uncertainty columns are not
  // drawn: each front end names its own option or field.
  std::string draws_hint = "--draws N propagates them";
  // Rows computed together; with draws, fewer, so that a chunk stays about as much work and
  // a table of a few thousand analyses still keeps every thread busy.
  std::size_t chunk_rows = default_chunk_rows;
  std::size_t record_bytes = CsvReader::max_record_bytes;
  // Values for every row, as columns the table does not have (the batch program's --set
  // T_C=1200): a header in any accepted spelling, with its unit, and the value. A table that has
  // a column for the same quantity is refused. They are not written to the output (as Python's
  // keywords are not).
  std::vector<std::pair<std::string, double>> constants;
};

// What the run tells its user besides the output table.
struct TableReport {
  std::function<void(std::string_view text)> notice;  // about the table as a whole
  std::function<void(std::uint64_t line, std::string_view reason)> row_error;
  std::function<void(std::uint64_t bytes_consumed, std::uint64_t rows)> progress;  // now and then
};

// Where every line of the input went: lines = header_lines + row_lines + comment_lines +
// blank_lines.
struct TableSummary {
  std::uint64_t lines = 0;
  std::uint64_t header_lines = 0;
  std::uint64_t rows = 0;       // output rows, one per data record
  std::uint64_t row_lines = 0;  // the lines those records take
  std::uint64_t failed_rows = 0;
  std::uint64_t warned_rows = 0;
  std::uint64_t comment_lines = 0;
  std::uint64_t blank_lines = 0;
  std::uint64_t zero_fraction_rows = 0;  // a Fe3+/ΣFe of 0, read as not given
};

// Counts a record's lines in the summary by their kind; true for a comment or a blank line, which
// is no row of the table.
bool count_lines(const CsvRecord& record, TableSummary& summary);

// Reads on to the header, the first record that is neither a comment nor blank, counting the
// lines before it; TableError when there is none or it cannot be read.
void read_header_record(CsvReader& reader, CsvRecord& record, TableSummary& summary);

// The data records of a table: the rows CsvTable numbers (from 0) and writes, comment and blank
// lines left out, without computing them. A table split into parts gives each part after the
// first the count of those before it as its first_row. TableError when there is no header.
std::uint64_t count_data_rows(ReadBytes read, char separator = 0,
                              std::size_t record_bytes = CsvReader::max_record_bytes);

// One table: its header is read on construction (TableError if the table cannot be computed,
// or if the input is a spreadsheet workbook rather than text, before anything is written), then
// `run` streams every row through the model, in chunks on `jobs` threads, and writes them in input
// order: the same bytes for any number of threads. Comment lines ('#' first) and blank lines
// (nothing but blanks and separators) are skipped and counted; comment lines that look like rows
// (RowLikeComments) are named in a notice at the end. A row that cannot be read or is
// refused keeps its input cells and gets empty results and the reason in `error`. An input in
// Windows-1252 or UTF-16 is read as such (DecodingReader), said in a notice, and written as UTF-8.
class CsvTable {
 public:
  CsvTable(ReadBytes read, CsvTableOptions options, TableReport report);

  const TableLayout& layout() const { return layout_; }
  char separator() const { return reader_.separator(); }
  const TableSummary& summary() const { return summary_; }

  TableSummary run(WriteBytes write);

 private:
  bool fill(RowChunk& chunk);
  void emit(RowChunk& chunk, const WriteBytes& write);
  // The notice of an encoding that is not UTF-8, once it is known; "" before and after.
  std::string encoding_news();
  // Whether the records read so far may hold ill-formed UTF-8.
  bool may_be_ill_formed() const;

  std::unique_ptr<DecodingReader> decoder_;  // where reader_ reads from
  bool encoding_told_ = false;
  CsvReader reader_;
  CsvTableOptions options_;
  TableReport report_;
  TableLayout layout_;
  CsvRecord record_;
  TableSummary summary_;
  std::uint64_t rows_read_ = 0;  // data records handed to chunks so far
  std::optional<RowLikeComments> row_like_comments_;
  // The Fe3+/ΣFe column judged whole over the chunks: its first percentage (NaN: none yet) and
  // its line, and the lines of the rows before it computed from a fraction below 1.
  void judge_fraction_column(RowChunk& chunk);
  std::string fraction_column_notice() const;
  RowFormat row_format_;
  double first_percent_ = 0.0;
  std::uint64_t first_percent_line_ = 0;
  std::vector<std::uint64_t> fraction_lines_;  // the first few
  std::uint64_t fraction_rows_ = 0;
};

}  // namespace meltredox::tables
