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

// A CSV table read whole into columns, by the same reader and the same rules as a run of the
// table (separator, comments, blank lines, quotes, decimal commas): what a DataFrame is made of.
struct CsvColumns {
  struct Column {
    // Every cell as a number: NaN where it is empty or text.
    std::vector<double> numbers;
    // The cells that are text, not numbers (or empty): their rows, and where each ends in `text`,
    // which holds them one after the other (each begins where the one before ends).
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
  // The rows that cannot be read, with the reason a run gives them (a stray quote, more or fewer
  // cells than the header). Such a row keeps the cells of its first line, cut or padded.
  std::vector<std::pair<std::size_t, std::string>> row_errors;
  char separator = ',';
  bool decimal_comma = false;
  TableSummary summary;
  // The input's encoding, decided as a run decides it (Windows-1252 and UTF-16 come out as UTF-8).
  TextEncoding encoding = TextEncoding::undecided;
  // The notice naming comment lines that look like rows (RowLikeComments), or "".
  std::string comment_notice;
};

// Reads a whole table. `separator` 0: found as a run finds it. `expected_bytes`, the input's
// size where it is known (0 otherwise), lets the columns take their room once. `between` is called
// now and then (every few MiB), so that a caller can stop a long read by throwing. TableError when
// the table has no header that can be read, or is a spreadsheet workbook.
CsvColumns read_csv_columns(ReadBytes read, char separator = 0, std::uint64_t expected_bytes = 0,
                            const std::function<void()>& between = {});

}  // namespace meltredox::tables
