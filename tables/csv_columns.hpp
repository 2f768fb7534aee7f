#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/byte_stream.hpp"
#include "tables/csv_table.hpp"

namespace meltredox::tables {

// What a column of a table read whole (meltredox.read_table) holds, by its header: a quantity
// the engine reads (any spelling of an input column, a temperature or pressure whose unit is
// refused included), whose cells are numbers, a cell that is not a number refusing its row as a
// run refuses it; numbers that the engine does not read in every run (an uncertainty,
// `SiO2_sd`, read only with draws; a result column of the engine's own, `Fe3_FeT_calc`, in a
// table of results read back), whose cells are numbers but one that is not a number is kept as
// it is; the rows' refusals (`read_error`); or any other column, kept as the text it is, as a
// run passes it through (`007` stays "007", a sample number of 20 digits keeps them).
enum class ColumnKind : std::uint8_t { quantity, number, refusals, text };

ColumnKind column_kind(std::string_view header);

// A CSV table read whole into columns, by the same reader and the same rules as a run of the
// table (separator, comments, blank lines, quotes, decimal commas): what a DataFrame is made of.
struct CsvColumns {
  struct Column {
    ColumnKind kind = ColumnKind::text;
    // Of a quantity or a number column: every cell as a number, NaN where it is empty or is not
    // a number. Empty for the other kinds.
    std::vector<double> numbers;
    // The cells kept as text: every cell of a text column but the empty ones, and those of a
    // number column that are not numbers. Their rows, and where each ends in `text`, which
    // holds them one after the other (each begins where the one before ends).
    std::vector<std::uint64_t> text_rows;
    std::vector<std::uint64_t> text_ends;
    std::string text;

    bool has_text() const { return !text_rows.empty(); }
    std::string_view text_at(std::size_t k) const {
      const std::size_t begin = k == 0 ? 0 : text_ends[k - 1];
      return std::string_view(text).substr(begin, text_ends[k] - begin);
    }
  };

  std::vector<std::string> headers;
  std::vector<Column> columns;  // one per header cell
  std::size_t rows = 0;         // data records, numbered from 0 as a run numbers them
  // Every row a run of the table refuses before computing it, in order, with the reason it gives:
  // a record that cannot be read (a stray quote, more or fewer cells than the header: such a row
  // keeps the cells of its first line, cut or padded), a cell of the table's own `read_error`
  // column, a quantity's cell that is not a number (the first in the order a run reads them).
  std::vector<std::pair<std::size_t, std::string>> row_errors;
  char separator = ',';
  bool decimal_comma = false;
  TableSummary summary;
  // The input's encoding, decided as a run decides it (Windows-1252 and UTF-16 come out as UTF-8).
  TextEncoding encoding = TextEncoding::undecided;
  // The notice naming comment lines that look like rows (RowLikeComments), or "".
  std::string comment_notice;
};

// Reads a whole table: the records on the calling thread, their cells on up to `threads`
// threads (0: every CPU), in order, so that the columns do not depend on the threads.
// `separator` 0: found as a run finds it. `expected_bytes`, the input's size where it is known
// (0 otherwise), lets the columns take their room once. `between` is called now and then on the
// calling thread (every few MiB), so that a caller can stop a long read by throwing. TableError
// when the table has no header that can be read, or is a spreadsheet workbook.
CsvColumns read_csv_columns(ReadBytes read, char separator = 0, std::uint64_t expected_bytes = 0,
                            const std::function<void()>& between = {}, unsigned threads = 1);

// Where a quantity's cell comes in the order a run reads a row's cells (the registry's): of a
// row's cells that are not numbers, the one of lowest rank (then the leftmost) gives its reason.
// SIZE_MAX for a header that is no quantity's.
std::size_t read_rank(std::string_view header);

}  // namespace meltredox::tables
