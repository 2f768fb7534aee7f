#include "tables/csv_columns.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tables/cell_reading.hpp"
#include "tables/comment_rows.hpp"
#include "tables/csv_reader.hpp"
#include "tables/number_cell.hpp"

namespace meltredox::tables {

namespace {

constexpr double empty_cell = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint64_t bytes_between_calls = std::uint64_t{8} << 20;
constexpr std::size_t rows_before_reserving = 256;

void add_cell(CsvColumns& table, std::size_t column, std::string_view cell) {
  CsvColumns::Column& out = table.columns[column];
  double value = empty_cell;
  // The common cell, a plain decimal, without a call.
  const char* const end = cell.data() + cell.size();
  if (!cell.empty() &&
      parse_plain_decimal(cell.data(), end, value, table.decimal_comma ? ',' : '.') == end) {
    out.numbers.push_back(value);
    return;
  }
  const NumberFault fault = parse_decimal(cell, value, table.decimal_comma);
  if (fault == NumberFault::none || fault == NumberFault::empty) {
    out.numbers.push_back(fault == NumberFault::none ? value : empty_cell);
    return;
  }
  out.numbers.push_back(empty_cell);
  out.text.append(cell);
  out.text_rows.push_back(table.rows);
  out.text_ends.push_back(out.text.size());
}

// An unquoted record of the header's width, its cells taken straight from its text in one pass;
// false, with nothing added, for one of another width (which the general way refuses).
bool add_plain_row(CsvColumns& table, std::string_view text) {
  const std::size_t width = table.columns.size();
  const char separator = table.separator;
  const char* p = text.data();
  const char* const end = p + text.size();
  std::size_t taken = 0;
  bool at_end = false;
  const char point = table.decimal_comma ? ',' : '.';
  while (taken < width && !at_end) {
    // A plain decimal or an empty cell ends where its number does; anything else is looked at
    // whole.
    double value = empty_cell;
    const char* cell_end =
        p == end || *p == separator ? p : parse_plain_decimal(p, end, value, point);
    if (cell_end != nullptr && (cell_end == end || *cell_end == separator)) {
      table.columns[taken++].numbers.push_back(value);
    } else {
      const void* found = std::memchr(p, separator, static_cast<std::size_t>(end - p));
      cell_end = found != nullptr ? static_cast<const char*>(found) : end;
      add_cell(table, taken++, std::string_view(p, static_cast<std::size_t>(cell_end - p)));
    }
    at_end = cell_end == end;
    p = cell_end + 1;
  }
  if (taken == width && at_end) {
    return true;
  }
  for (std::size_t k = taken; k-- > 0;) {
    CsvColumns::Column& column = table.columns[k];
    column.numbers.pop_back();
    if (column.has_text() && column.text_rows.back() == table.rows) {
      column.text_rows.pop_back();
      column.text_ends.pop_back();
      column.text.resize(column.text_ends.empty() ? 0 : column.text_ends.back());
    }
  }
  return false;
}

}  // namespace

CsvColumns read_csv_columns(ReadBytes read, char separator, std::uint64_t expected_bytes,
                            const std::function<void()>& between) {
  DecodingReader decoder(std::move(read));
  if (const std::string refusal = workbook_refusal(decoder.start()); !refusal.empty()) {
    throw TableError(refusal);
  }
  CsvReader reader(
      [&decoder](char* buffer, std::size_t capacity) { return decoder.read(buffer, capacity); },
      separator);
  CsvRecord record;
  CsvColumns table;
  read_header_record(reader, record, table.summary);
  const std::vector<std::string_view>& header = record.cells();
  table.headers.assign(header.begin(), header.end());
  table.columns.resize(table.headers.size());
  table.separator = reader.separator();
  table.decimal_comma = table.separator != ',';
  const std::size_t width = table.headers.size();
  RowLikeComments row_like_comments(width, quantity_columns(table.headers), table.decimal_comma);
  std::uint64_t next_call = bytes_between_calls;
  while (reader.next(record)) {
    if (count_lines(record, table.summary)) {
      if (record.kind == RecordKind::comment) {
        row_like_comments.check(record);
      }
      continue;
    }
    table.summary.row_lines += record.lines;
    if (record.unquoted && record.fault == RecordFault::none && add_plain_row(table, record.text)) {
      ++table.rows;
      continue;
    }
    const std::vector<std::string_view>& cells = record.cells();
    if (record.fault != RecordFault::none) {
      table.row_errors.emplace_back(table.rows, describe(record.fault));
    } else if (cells.size() != width) {
      table.row_errors.emplace_back(table.rows, width_refusal(cells.size(), width));
    }
    for (std::size_t c = 0; c < width; ++c) {
      add_cell(table, c, c < cells.size() ? cells[c] : std::string_view{});
    }
    ++table.rows;
    if (table.rows == rows_before_reserving && expected_bytes > 0) {
      // The columns' room for the whole input at once, from the size of the rows so far, so that
      // they are not copied as they grow.
      const double bytes_per_row = static_cast<double>(reader.bytes_consumed()) /
                                   static_cast<double>(table.rows + table.summary.header_lines);
      const auto rows =
          static_cast<std::size_t>(static_cast<double>(expected_bytes) / bytes_per_row * 1.02) + 16;
      for (CsvColumns::Column& column : table.columns) {
        column.numbers.reserve(rows);
      }
    }
    if (between && reader.bytes_consumed() >= next_call) {
      next_call = reader.bytes_consumed() + bytes_between_calls;
      between();
    }
  }
  table.summary.rows = table.rows;
  table.summary.failed_rows = table.row_errors.size();
  table.encoding = decoder.encoding();
  table.comment_notice = row_like_comments.notice();
  return table;
}

}  // namespace meltredox::tables
