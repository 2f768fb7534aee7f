#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/byte_stream.hpp"
#include "tables/csv_reader.hpp"

namespace meltredox::tables {

// How a table is to be cut into parts that are computed apart.
struct SplitOptions {
  // The input's length in bytes, where it is known: the parts are then of about size / parts
  // bytes each. 0 (unknown) or parts < 2: one part.
  std::uint64_t size = 0;
  std::size_t parts = 1;
  // Instead of the size: a new part every this many data rows (0: by size).
  std::uint64_t rows_per_part = 0;
  // As the run of each part will be given them (CsvTableOptions::separator, record_bytes).
  char separator = 0;
  std::size_t record_bytes = CsvReader::max_record_bytes;
};

struct ByteRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

struct TablePart {
  ByteRange bytes;  // of the input
  std::uint64_t first_row =
      0;                   // the number of its first data row in the whole table: its first_row
  std::uint64_t rows = 0;  // its data rows
  std::uint64_t first_line = 1;  // the input line it begins on

  friend bool operator==(const TablePart&, const TablePart&) = default;
};

// Where a table may be cut. Each part after the first is computed with `header` before it and
// its first_row; the parts' outputs, the first whole and the others without their header line(s),
// are then the bytes of the whole table's run, Monte Carlo draws included; their row errors are
// those of the whole run once their lines are put back in the input's numbering (input_line).
struct TableSplit {
  std::vector<TablePart> parts;  // at least one; end to end, from 0 to the input's end
  // What to put before every part but the first: the byte-order mark, if the input has one, and
  // the header record with its line end, as they are in the input (header_ranges says where).
  // Empty when the header cannot be read (then there is one part).
  std::string header;
  std::vector<ByteRange> header_ranges;
  std::uint64_t header_lines = 0;  // the lines the header record takes
  std::uint64_t header_line = 0;   // the input line it begins on
  char separator = ',';            // the input's, as the whole run finds it
};

// Reads the whole input once, through the CSV reader of a run and in pieces of bounded size, and
// cuts it where every part's run takes the records the whole run takes: at the start of a data
// row, where the reader, given the header and then the part, reads the same records with the same
// verdict on each (a stray quote that made the reader read on keeps the lines it read with it),
// finds the same separator, and decides the same encoding. So a table stays one part when its
// parts could not read its text alike: UTF-16, Windows-1252 found after the header, a separator
// found on a line above the header that the header alone would not give; and in a UTF-8 table
// found so after the header, a part whose first byte above 127 would not read as UTF-8 is joined
// to the one before it. A table whose Fe3+/ΣFe column holds a percentage stays one part too: its
// rows are judged with the percentages before them. Throws what `read` throws.
TableSplit split_points(ReadBytes read, const SplitOptions& options);

// The input's line number of line `line` (from 1) of part `part` read with the header before it.
std::uint64_t input_line(const TableSplit& split, std::size_t part, std::uint64_t line);

}  // namespace meltredox::tables
