/*
 * Copies CSV records into chunks that own their bytes, turns the cells of their rows into columns
 * of doubles, has the calculator work on those columns, and writes the rows out again with the
 * results beside their own cells. RowChunk::add fills a chunk, then ChunkProcessor::process reads,
 * computes and writes it, in that order. refuse_written_rows comes last, on a processed chunk: it
 * rebuilds the output from row_ends, the rows and their bytes, so these have to be kept until
 * then. A chunk has to be cleared before it is filled again.
 */
#include "tables/csv_chunk.hpp"

#include <cmath>
#include <cstring>
#include <limits>

#include "tables/cell_reading.hpp"
#include "tables/csv_writer.hpp"
#include "tables/number_cell.hpp"
#include "tables/printable.hpp"

namespace meltredox::tables {

namespace {

// NaN stands for a cell without a value. It compares unequal even to itself, so it has to be
// tested with std::isnan.
constexpr double empty_cell = std::numeric_limits<double>::quiet_NaN();

// Returns an offset rather than a pointer, because the vector may move its bytes as it grows.
// Offsets have 32 bits, so a chunk's bytes have to stay below 4 GiB.
std::uint32_t append_bytes(std::vector<char>& bytes, std::string_view text) {
  const auto at = static_cast<std::uint32_t>(bytes.size());
  bytes.insert(bytes.end(), text.begin(), text.end());
  return at;
}

// A row's cells: those of a quoted record, or its text split at every separator (an unquoted
// record, or the first line of a faulty one).
void row_cells(const RowChunk& chunk, std::size_t index, char separator,
               std::vector<std::string_view>& cells) {
  const RowChunk::Row& row = chunk.rows[index];
  // The views put in here point into chunk.bytes and hold until those bytes change.
  cells.clear();
  if (row.fault == RecordFault::none && !row.unquoted) {
    for (std::uint32_t c = 0; c < row.cell_count; ++c) {
      const auto [at, size] = chunk.cells[row.cell_begin + c];
      cells.emplace_back(chunk.bytes.data() + at, size);
    }
    return;
  }
  std::string_view rest(chunk.bytes.data() + row.text_begin, row.text_size);
  // A separator at the end leaves one more, empty cell: "a,,b," gives "a", "", "b" and "". An
  // empty text gives one empty cell, not none.
  for (std::size_t at; (at = rest.find(separator)) != std::string_view::npos;) {
    cells.push_back(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  cells.push_back(rest);
}

// The table's own cells of a row as the output holds them: the record as it is where it can be
// copied, otherwise its cells, cut or padded to the header (a refused row keeps what it held).
void write_own_cells(CsvWriter& writer, const RowChunk& chunk, std::size_t index,
                     const ChunkFormat& format, std::size_t header_cells, bool reader_refused,
                     std::vector<std::string_view>& cells) {
  const RowChunk::Row& row = chunk.rows[index];
  // The text can be copied whole when the separators agree and the row was accepted, since
  // read_cells accepts only rows as wide as the header. A refused row may have another width and
  // has to go through the loop below.
  if (row.unquoted && row.fault == RecordFault::none && !reader_refused &&
      format.input_separator == format.output_separator) {
    writer.cells(std::string_view(chunk.bytes.data() + row.text_begin, row.text_size));
    return;
  }
  row_cells(chunk, index, format.input_separator, cells);
  // Keeps the result columns under their headers: with a header of 3 cells, "a,b" is written as a,
  // b and an empty cell, and "a,b,c,d" loses its d.
  for (std::size_t c = 0; c < header_cells; ++c) {
    if (c < cells.size()) {
      writer.text(cells[c]);
    } else {
      writer.empty();
    }
  }
}

}  // namespace

void refuse_written_rows(RowChunk& chunk, const RowFormat& format,
                         const std::vector<std::pair<std::size_t, std::string>>& rows) {
  // Every row is written anew, the untouched ones as copies, because a refused row changes its
  // length and so shifts all that follow it.
  CsvWriter writer(format.format.output_separator, format.format.digits);
  std::vector<std::string_view> cells;
  std::vector<std::pair<std::uint64_t, std::string>> failures;
  auto failure = chunk.failures.begin();
  auto refused = rows.begin();
  std::size_t begin = 0;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    // The old end, read before row_ends[i] is overwritten below and carried on in `begin`. With
    // old ends 10 and 25, the second row is the 14 bytes from 10 on and then its line end.
    const std::size_t end = chunk.row_ends[i];
    const std::uint64_t line = chunk.rows[i].line;
    while (failure != chunk.failures.end() && failure->first < line) {
      failures.push_back(std::move(*failure++));
    }
    // `refused` moves on only when its row comes up, so an entry out of row order would hold back
    // all entries after it.
    if (refused != rows.end() && refused->first == i) {
      write_own_cells(writer, chunk, i, format.format, format.header_cells, false, cells);
      // The cells from here to the last number column have to follow the same order as in process,
      // or the row's reason lands under another header.
      for (std::size_t k = 0; k < format.leading; ++k) {
        writer.empty();
      }
      writer.empty();  // solver
      writer.empty();  // warning
      writer.own_text(refused->second);
      writer.empty();  // outside_calibration
      for (std::size_t k = format.leading; k < format.numbers; ++k) {
        writer.empty();
      }
      failures.emplace_back(line, refused->second);
      ++refused;
    } else {
      // Without its line end, which end_row puts back.
      writer.cells(std::string_view(chunk.output.data() + begin, end - begin - 1));
    }
    writer.end_row();
    chunk.row_ends[i] = writer.size();
    begin = end;
  }
  while (failure != chunk.failures.end()) {
    failures.push_back(std::move(*failure++));
  }
  chunk.failures = std::move(failures);
  // The copied rows are read out of chunk.output up to the last one, so it can be replaced only
  // after the loop.
  writer.take(chunk.output, chunk.output_size);
}

// The vectors keep their capacity for the next filling. process appends to failures and row_ends
// and counts warned_rows up, so a chunk processed without this would mix in the rows of its last
// use. bytes_consumed, first_row and may_be_ill_formed are left as they were, for the filler to
// set.
void RowChunk::clear() {
  bytes.clear();
  rows.clear();
  cells.clear();
  output_size = 0;
  failures.clear();
  warned_rows = 0;
  zero_fraction_rows = 0;
  notice.clear();
  row_ends.clear();
  fraction_rows.clear();
}

void RowChunk::add(CsvRecord& record) {
  // Filled in place: a Row built aside and copied in is read back before its last field is
  // stored, which stalls the copy of every row.
  Row& row = rows.emplace_back();
  row.line = record.line;
  row.fault = record.fault;
  row.unquoted = record.unquoted;
  // Only a sound quoted record needs its cells stored one by one, as its text cannot simply be
  // split at separators. Others are kept as one text, which row_cells splits when needed.
  const bool split = record.fault == RecordFault::none && !record.unquoted;
  if (split) {
    const std::vector<std::string_view>& record_cells = record.cells();
    row.text_begin = 0;
    row.text_size = 0;
    row.cell_begin = static_cast<std::uint32_t>(cells.size());
    row.cell_count = static_cast<std::uint32_t>(record_cells.size());
    for (const std::string_view cell : record_cells) {
      cells.emplace_back(append_bytes(bytes, cell), static_cast<std::uint32_t>(cell.size()));
    }
  } else {
    row.text_begin = append_bytes(bytes, record.text);
    row.text_size = static_cast<std::uint32_t>(record.text.size());
    row.cell_begin = 0;
    row.cell_count = 0;
  }
}

// Prepares the same mapping twice: read_ lists (slot, column) pairs for the general way, slot_at_
// gives the slot by column for read_plain. header_cells_ has to stay declared before slot_at_,
// whose size it gives.
ChunkProcessor::ChunkProcessor(const TableLayout& layout, ChunkOptions options, ChunkFormat format,
                               std::vector<double> extra_values)
    : calculator_(layout, std::move(options)),
      format_(format),
      header_cells_(layout.table_columns()),
      slot_at_(header_cells_, -1),
      writer_(format.output_separator, format.digits) {
  writer_.set_decimal_mark(format.decimal_mark != 0 ? format.decimal_mark : '.');
  // The order of read_ decides which reason a row with several bad cells gets, since read_cells
  // stops at the first: a value's cell comes before an uncertainty's.
  for (const Field field : all_fields) {
    if (layout.has(field)) {
      read_.emplace_back(index(field), layout.column_of[index(field)]);
    }
  }
  // Without draws the uncertainty columns are not read: their cells cannot refuse a row.
  if (calculator_.options().draws > 0) {
    for (const Field field : all_fields) {
      for (const SpreadKind kind : {SpreadKind::absolute, SpreadKind::relative}) {
        if (layout.has_spread(field, kind)) {
          read_.emplace_back(spread_slot(field, kind),
                             layout.spread_of[index(field)][index(kind)].column);
        }
      }
    }
  }
  // The extra columns are no cells of a row.
  std::erase_if(read_, [&](const std::pair<std::size_t, std::size_t>& read) {
    // Columns numbered from header_cells_ on are the extra ones: with a header of 5 cells, column
    // 6 takes extra_values[1]. One without a value given becomes NaN.
    if (read.second < header_cells_) {
      return false;
    }
    const std::size_t extra = read.second - header_cells_;
    fixed_.emplace_back(read.first, extra < extra_values.size() ? extra_values[extra] : empty_cell);
    return true;
  });
  // Comes after the extra columns are taken out, as their numbers lie beyond the end of slot_at_.
  for (const auto& [slot, column] : read_) {
    slot_at_[column] = static_cast<int>(slot);
  }
  if (layout.refusal_column < header_cells_) {
    slot_at_[layout.refusal_column] = refusal_slot;
  }
}

// The result is the shared cells_, overwritten by the next call and by write_own_cells.
const std::vector<std::string_view>& ChunkProcessor::cells_of(const RowChunk& chunk,
                                                              std::size_t index) {
  row_cells(chunk, index, format_.input_separator, cells_);
  return cells_;
}

// The common row read straight from its text in one pass: the header's number of cells, every
// read cell empty or a plain decimal. Otherwise false, and the row goes the general way, which
// gives the same values or says what is wrong.
bool ChunkProcessor::read_plain(std::string_view text, std::size_t index) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const char separator = format_.input_separator;
  const char point = format_.decimal_comma ? ',' : '.';
  for (std::size_t column = 0; column < header_cells_; ++column) {
    const int slot = slot_at_[column];
    const char* cell_end;
    if (slot < 0) {
      const void* found = std::memchr(p, separator, static_cast<std::size_t>(end - p));
      cell_end = found != nullptr ? static_cast<const char*>(found) : end;
      if (slot == refusal_slot &&
          !trim_blanks(std::string_view(p, static_cast<std::size_t>(cell_end - p))).empty()) {
        return false;  // a refused row: the general way says so
      }
    } else if (p == end || *p == separator) {
      cell_end = p;  // empty: no value
    } else {
      double number;
      cell_end = parse_plain_decimal(p, end, number, point);
      // The number has to fill its cell: "12abc" stops at the a, which is no separator, and is
      // left to the general way.
      if (cell_end == nullptr || (cell_end != end && *cell_end != separator)) {
        return false;
      }
      // Stored at once, although a later cell may still make this return false; read_cells then
      // resets the row.
      values_[static_cast<std::size_t>(slot)][index] = number;
      if (point == ',' && std::memchr(p, ',', static_cast<std::size_t>(cell_end - p)) != nullptr) {
        comma_rows_[index] = 1;
      }
    }
    const bool last = column + 1 == header_cells_;
    // Only the last column may end with the text. For a header of 3 cells, "1,2" fails at the
    // second column and "1,2,3,4" at the third.
    if (last ? cell_end != end : cell_end == end) {
      return false;  // more or fewer cells than the header
    }
    p = cell_end + 1;
  }
  return true;
}

void ChunkProcessor::read_cells(const RowChunk& chunk, std::size_t index) {
  const RowChunk::Row& row = chunk.rows[index];
  const TableLayout& layout = calculator_.layout();
  if (row.unquoted && row.fault == RecordFault::none) {
    if (read_plain(std::string_view(chunk.bytes.data() + row.text_begin, row.text_size), index)) {
      return;
    }
    // Undoes what read_plain stored before it gave up, so that a row refused below does not keep
    // half its numbers.
    for (const auto& read : read_) {
      values_[read.first][index] = empty_cell;
    }
    comma_rows_[index] = 0;
  }
  const auto refuse = [&](std::string reason) {
    refused_[index] = 1;
    reasons_[index] = std::move(reason);
  };
  if (row.fault != RecordFault::none) {
    refuse(describe(row.fault));
    return;
  }
  const std::vector<std::string_view>& cells = cells_of(chunk, index);
  // Has to come before any cells[column] below, which are not checked against the row's width.
  if (cells.size() != header_cells_) {
    refuse(width_refusal(cells.size(), header_cells_));
    return;
  }
  if (layout.refusal_column < header_cells_) {
    const std::string_view refusal = trim_blanks(cells[layout.refusal_column]);
    if (!refusal.empty()) {
      refuse(std::string(refusal));
      return;
    }
  }
  std::string reason;
  for (const auto& [slot, column] : read_) {
    double number;
    if (!read_cell(layout, column, cells[column], format_.decimal_comma, number, reason)) {
      refuse(std::move(reason));
      return;
    }
    values_[slot][index] = number;
    // A blank cell reads as NaN and does not count, so only a real number such as 50,2 marks the
    // row.
    if (format_.decimal_comma && !std::isnan(number) &&
        cells[column].find(',') != std::string_view::npos) {
      comma_rows_[index] = 1;
    }
  }
}

void ChunkProcessor::process(RowChunk& chunk) {
  const std::size_t n = chunk.size();
  const TableLayout& layout = calculator_.layout();
  ChunkInput input;
  input.rows = n;
  input.first_row = chunk.first_row;
  // The columns get their full length before input takes their data pointers; a later resize could
  // leave those dangling.
  for (const auto& read : read_) {
    values_[read.first].assign(n, empty_cell);
  }
  for (const auto& [slot, value] : fixed_) {
    values_[slot].assign(n, value);
  }
  for (const Field field : all_fields) {
    if (layout.has(field)) {
      input.set(field, values_[index(field)].data());
    }
    for (const SpreadKind kind : {SpreadKind::absolute, SpreadKind::relative}) {
      if (calculator_.options().draws > 0 && layout.has_spread(field, kind)) {
        input.set_spread(field, kind, values_[spread_slot(field, kind)].data());
      }
    }
  }
  refused_.assign(n, 0);
  comma_rows_.assign(n, 0);
  reasons_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // resize leaves the strings of the last chunk in place, so each is emptied before its row is
    // read.
    reasons_[i].clear();
    read_cells(chunk, i);
  }
  input.refused = refused_.data();
  calculator_.compute(input, results_);
  chunk.zero_fraction_rows = results_.zero_fraction_rows;

  CsvWriter& writer = writer_;
  writer.check_utf8(chunk.may_be_ill_formed);
  const std::size_t numbers = calculator_.number_columns();
  const std::size_t leading = tables::numbers_before_texts(calculator_.columns());
  for (std::size_t i = 0; i < n; ++i) {
    const RowChunk::Row& row = chunk.rows[i];
    write_own_cells(writer, chunk, i, format_, header_cells_, refused_[i] != 0, cells_);
    // With decimal_mark 0 the mark is set anew for each row, as writer_ would otherwise keep that
    // of the row before.
    if (format_.decimal_mark == 0) {
      writer.set_decimal_mark(comma_rows_[i] != 0 ? ',' : '.');
    }
    for (std::size_t k = 0; k < leading; ++k) {
      writer.number(results_.numbers[k][i]);
    }
    writer.own_text(results_.solver(i));
    writer.own_text(results_.warning[i]);
    // A row refused while reading shows that reason; for the others the calculator's own error, if
    // there is one, is used.
    const std::string& reason = refused_[i] != 0 ? reasons_[i] : results_.error[i];
    writer.own_text(reason);
    writer.own_text(results_.outside_calibration[i]);
    for (std::size_t k = leading; k < numbers; ++k) {
      writer.number(results_.numbers[k][i]);
    }
    writer.end_row();
    // Taken after end_row, so the end includes the line end that refuse_written_rows leaves off
    // when it copies.
    chunk.row_ends.push_back(writer.size());
    // A failed row is not counted as warned, even if it has a warning too.
    if (results_.failed(i)) {
      chunk.failures.emplace_back(row.line, reason);
    } else if (!results_.warning[i].empty()) {
      ++chunk.warned_rows;
    }
  }
  chunk.first_percent = results_.first_percent;
  chunk.first_percent_row = results_.first_percent_row;
  chunk.fraction_rows = results_.fraction_rows;
  writer.take(chunk.output, chunk.output_size);
}

}  // namespace meltredox::tables
