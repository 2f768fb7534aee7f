/*
 * Keeps batches of CSV records and turns each batch into finished output text. RowChunk::add
 * copies a record into one byte buffer and notes where its parts lie; ChunkProcessor::process then
 * parses the cells into one array per field, computes all rows in a single call and writes them in
 * input order to the chunk's output. The processor reuses its arrays from chunk to chunk, so it
 * can work on one chunk at a time, and the cells returned by cells_of last only until its next
 * call.
 */
#include "batch/row_chunk.hpp"

#include <cmath>
#include <limits>

#include "batch/csv_writer.hpp"
#include "batch/decimal_cell.hpp"
#include "batch/printable.hpp"

namespace meltredox::batch {

namespace {

// Marks a value that is not there, so that an empty cell stays distinct from a typed 0.
constexpr double empty_cell = std::numeric_limits<double>::quiet_NaN();

// Returns an offset and not a pointer, because a later insert may move the buffer. Offsets have 32
// bits, so a chunk's text must stay below 4 GiB.
std::uint32_t append_bytes(std::vector<char>& bytes, std::string_view text) {
  const auto at = static_cast<std::uint32_t>(bytes.size());
  bytes.insert(bytes.end(), text.begin(), text.end());
  return at;
}

}  // namespace

// Resets everything a previous batch left, including its error and done flag, so that the chunk
// can be filled again.
void RowChunk::clear() {
  bytes.clear();
  rows.clear();
  cells.clear();
  output.clear();
  failures.clear();
  warned_rows = 0;
  error = nullptr;
  done = false;
}

void RowChunk::add(CsvRecord& record) {
  Row row{record.line, record.fault, record.unquoted, 0, 0, 0, 0};
  // Only sound records with quotes are stored cell by cell. The others keep their text whole:
  // cells_of can split it later, and an unquoted row can often be copied to the output unchanged.
  const bool split = record.fault == RecordFault::none && !record.unquoted;
  if (split) {
    const std::vector<std::string_view>& record_cells = record.cells();
    row.cell_begin = static_cast<std::uint32_t>(cells.size());
    row.cell_count = static_cast<std::uint32_t>(record_cells.size());
    for (const std::string_view cell : record_cells) {
      // In an empty chunk the cells "ab" and "c" are stored as (0, 2) and (2, 1).
      cells.emplace_back(append_bytes(bytes, cell), static_cast<std::uint32_t>(cell.size()));
    }
  } else {
    row.text_begin = append_bytes(bytes, record.text);
    row.text_size = static_cast<std::uint32_t>(record.text.size());
  }
  rows.push_back(row);
}

ChunkProcessor::ChunkProcessor(const tables::TableLayout& layout, tables::ChunkOptions options,
                               ChunkFormat format)
    : calculator_(layout, std::move(options)),
      format_(format),
      header_cells_(layout.headers.size()) {}

const std::vector<std::string_view>& ChunkProcessor::cells_of(const RowChunk& chunk,
                                                              std::size_t index) {
  const RowChunk::Row& row = chunk.rows[index];
  cells_.clear();
  if (row.fault == RecordFault::none && !row.unquoted) {
    for (std::uint32_t c = 0; c < row.cell_count; ++c) {
      const auto [at, size] = chunk.cells[row.cell_begin + c];
      cells_.emplace_back(chunk.bytes.data() + at, size);
    }
    return cells_;
  }
  // Unquoted, or the first line of a faulty record: split at every separator.
  std::string_view rest(chunk.bytes.data() + row.text_begin, row.text_size);
  // An empty piece counts as a cell: "a,,b" gives three and "a," gives two. The text after the
  // last separator is added below, so even an empty text gives one cell.
  for (std::size_t at; (at = rest.find(format_.input_separator)) != std::string_view::npos;) {
    cells_.push_back(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  cells_.push_back(rest);
  return cells_;
}

void ChunkProcessor::read_cells(const RowChunk& chunk, std::size_t index) {
  const RowChunk::Row& row = chunk.rows[index];
  const tables::TableLayout& layout = calculator_.layout();
  // Each call is followed by a return, so a row keeps the first reason found.
  const auto refuse = [&](std::string reason) {
    refused_[index] = 1;
    reasons_[index] = std::move(reason);
  };
  if (row.fault != RecordFault::none) {
    refuse(std::string(describe(row.fault)));
    return;
  }
  const std::vector<std::string_view>& cells = cells_of(chunk, index);
  // Checked before any cell is looked up, since the columns below are positions in the header.
  if (cells.size() != header_cells_) {
    refuse("the row has " + std::to_string(cells.size()) + " cells, the header " +
           std::to_string(header_cells_));
    return;
  }
  for (const tables::Field field : tables::all_fields) {
    const std::size_t column = layout.column_of[tables::index(field)];
    if (column == tables::TableLayout::absent) {
      continue;
    }
    const std::string_view cell = cells[column];
    double number = empty_cell;
    switch (parse_decimal(cell, number, format_.decimal_comma)) {
      case NumberFault::none:
        values_[tables::index(field)][index] = number;
        break;
      case NumberFault::empty:
        break;
      case NumberFault::not_a_number:
        refuse(tables::column_label(layout, column) + ": " + quote_cell(cell) + " is not a number");
        return;
      case NumberFault::out_of_range:
        refuse(tables::column_label(layout, column) + ": " + quote_cell(cell) +
               " is out of the range of a double");
        return;
    }
  }
}

void ChunkProcessor::process(RowChunk& chunk) {
  const std::size_t n = chunk.size();
  const tables::TableLayout& layout = calculator_.layout();
  tables::ChunkInput input;
  input.rows = n;
  for (const tables::Field field : tables::all_fields) {
    if (layout.has(field)) {
      std::vector<double>& column = values_[tables::index(field)];
      // Every row starts as empty, so one whose reading stops at a bad cell holds no number from
      // the chunk before.
      column.assign(n, empty_cell);
      // The calculator gets the address of the array, which must therefore not be resized before
      // compute has run.
      input.set(field, column.data());
    }
  }
  refused_.assign(n, 0);
  reasons_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    reasons_[i].clear();
    read_cells(chunk, i);
  }
  input.refused = refused_.data();
  calculator_.compute(input, results_);

  CsvWriter writer(
      [&chunk](const char* data, std::size_t size) { chunk.output.append(data, size); },
      format_.output_separator, format_.digits);
  const std::size_t numbers = calculator_.number_columns();
  for (std::size_t i = 0; i < n; ++i) {
    const RowChunk::Row& row = chunk.rows[i];
    // The text can be copied only if splitting and rejoining it would give the same: same
    // separator, no quotes, and the right number of cells, which a refused row may lack.
    const bool copy_as_is = row.unquoted && row.fault == RecordFault::none && refused_[i] == 0 &&
                            format_.input_separator == format_.output_separator;
    if (copy_as_is) {
      writer.cells(std::string_view(chunk.bytes.data() + row.text_begin, row.text_size));
    } else {
      // A refused row keeps what it held, cut or padded to the header.
      const std::vector<std::string_view>& cells = cells_of(chunk, i);
      // Under a header of 5, a row of 3 cells gets two empty ones and a row of 7 loses its last
      // two, so the results stay in their columns.
      for (std::size_t c = 0; c < header_cells_; ++c) {
        if (c < cells.size()) {
          writer.text(cells[c]);
        } else {
          writer.empty();
        }
      }
    }
    for (std::size_t k = 0; k < numbers; ++k) {
      // Results are stored by column and then row, so this walks across the columns for one row.
      writer.number(results_.numbers[k][i]);
    }
    writer.text(results_.solver(i));
    writer.text(results_.warning[i]);
    // A row refused while reading has its reason here; for the others it is the calculator's,
    // empty when there was no error.
    const std::string& reason = refused_[i] != 0 ? reasons_[i] : results_.error[i];
    writer.text(reason);
    writer.end_row();
    // A failed row is not counted as warned as well, even if it has a warning, so the two totals
    // never overlap.
    if (results_.failed(i)) {
      chunk.failures.emplace_back(row.line, reason);
    } else if (!results_.warning[i].empty()) {
      ++chunk.warned_rows;
    }
  }
  // Passes on what the writer may still hold; without it the end of the chunk's output could be
  // missing.
  writer.flush();
}

}  // namespace meltredox::batch
