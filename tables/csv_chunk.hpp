#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/chunk.hpp"
#include "tables/csv_reader.hpp"
#include "tables/csv_writer.hpp"

namespace meltredox::tables {

// A run of consecutive rows of the input, copied out of the reader's buffer so that a worker can
// compute it while the reader goes on, and the text of its output rows once computed.
struct RowChunk {
  struct Row {
    std::uint64_t line;
    RecordFault fault;
    bool unquoted;             // `text` is the cells joined by the input's separator
    std::uint32_t text_begin;  // into `bytes`: the record, or a faulty record's first line
    std::uint32_t text_size;
    std::uint32_t cell_begin;  // into `cells`, for a quoted record
    std::uint32_t cell_count;
  };

  std::vector<char> bytes;
  std::vector<Row> rows;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;  // offset and size in `bytes`
  std::uint64_t bytes_consumed = 0;  // of the input, once this chunk was read
  std::uint64_t first_row = 0;       // the table's number of its first row, data rows from 0
  // Its bytes may hold ill-formed UTF-8 (the input was found to be UTF-8), which is written as
  // U+FFFD; otherwise they are ASCII, or converted from another encoding.
  bool may_be_ill_formed = true;

  // Filled by the computation.
  std::vector<char> output;  // its first output_size bytes
  std::size_t output_size = 0;
  std::vector<std::pair<std::uint64_t, std::string>> failures;  // line and reason, in order
  std::uint64_t warned_rows = 0;
  std::uint64_t zero_fraction_rows = 0;
  std::string notice;                 // to be told as the chunk comes out, before its failures
  std::vector<std::size_t> row_ends;  // where each row's output ends in `output`
  // What the table judges of its Fe3+/ΣFe column with the chunks before (ChunkOutput's).
  double first_percent = 0.0;  // NaN: none
  std::size_t first_percent_row = 0;
  std::vector<ChunkOutput::FractionRow> fraction_rows;

  void clear();
  void add(CsvRecord& record);
  std::size_t size() const { return rows.size(); }
  // What the rows take: their bytes and the places of their rows and cells (a row of many empty
  // quoted cells has few bytes but many places).
  std::size_t memory() const {
    return bytes.size() + rows.size() * sizeof(Row) + cells.size() * sizeof(cells[0]);
  }
};

struct ChunkFormat {
  char input_separator = ',';
  char output_separator = ',';
  bool decimal_comma = false;  // a number cell may have a decimal comma (50,2)
  int digits = 0;
  // Of the numbers written: '.' or ','; 0: a row's own, a comma where a cell the engine reads
  // has a decimal comma, otherwise a point.
  char decimal_mark = '.';
};

// How a chunk's rows are written: the table's own cells, then the output's number columns
// (`leading` of `numbers` before the texts).
struct RowFormat {
  ChunkFormat format;
  std::size_t header_cells = 0;
  std::size_t leading = 0;
  std::size_t numbers = 0;
};

// Rows of a chunk whose output is written, refused since by what the chunks before them hold
// (a Fe3+/ΣFe below 1 after a percentage): each written again as a refused row is (its cells, no
// result, `reason` in `error`), its failure put in its place and the chunk's counts made good.
// `rows`: (row, reason), in row order.
void refuse_written_rows(RowChunk& chunk, const RowFormat& format,
                         const std::vector<std::pair<std::size_t, std::string>>& rows);

// Reads the cells of a chunk's rows into columns, computes them, and writes their output rows.
// One per thread: it keeps its scratch columns from chunk to chunk. The layout's extra columns
// have no cells: each has its value, `extra_values`, in every row.
class ChunkProcessor {
 public:
  ChunkProcessor(const TableLayout& layout, ChunkOptions options, ChunkFormat format,
                 std::vector<double> extra_values = {});

  void process(RowChunk& chunk);

 private:
  void read_cells(const RowChunk& chunk, std::size_t row);
  bool read_plain(std::string_view text, std::size_t row);
  const std::vector<std::string_view>& cells_of(const RowChunk& chunk, std::size_t row);

  // The columns read into numbers: a field's values, and with draws its uncertainties.
  static constexpr std::size_t slot_count = field_count * (1 + spread_kind_count);
  static constexpr std::size_t spread_slot(Field field, SpreadKind kind) {
    return field_count + index(field) * spread_kind_count + index(kind);
  }

  ChunkCalculator calculator_;
  ChunkFormat format_;
  std::size_t header_cells_;
  // Per column its slot, -1 for a column not read, refusal_slot for the rows' refusals.
  static constexpr int refusal_slot = -2;
  std::vector<int> slot_at_;
  std::vector<std::pair<std::size_t, std::size_t>> read_;  // (slot, column), values first
  std::vector<std::pair<std::size_t, double>> fixed_;      // (slot, value) of the extra columns
  std::array<std::vector<double>, slot_count> values_;
  std::vector<std::uint8_t> refused_;
  std::vector<std::uint8_t> comma_rows_;  // rows with a decimal comma in a cell read
  std::vector<std::string> reasons_;
  std::vector<std::string_view> cells_;
  ChunkOutput results_;
  CsvWriter writer_;
};

}  // namespace meltredox::tables
