#include "tables/csv_columns.hpp"

#include <limits>

#include "tables/cell_reading.hpp"
#include "tables/csv_reader.hpp"
#include "tables/number_cell.hpp"

namespace meltredox::tables {

namespace {

constexpr double empty_cell = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint64_t bytes_between_calls = std::uint64_t{8} << 20;

void add_cell(CsvColumns& table, std::size_t column, std::string_view cell) {
  CsvColumns::Column& out = table.columns[column];
  double value = empty_cell;
  const NumberFault fault = parse_decimal(cell, value, table.decimal_comma);
  if (fault == NumberFault::none || fault == NumberFault::empty) {
    out.numbers.push_back(fault == NumberFault::none ? value : empty_cell);
    return;
  }
  out.numbers.push_back(empty_cell);
  out.texts.push_back({table.rows, table.text.size(), cell.size()});
  table.text.append(cell);
}

}  // namespace

CsvColumns read_csv_columns(ReadBytes read, char separator, const std::function<void()>& between) {
  CsvReader reader(std::move(read), separator);
  CsvRecord record;
  CsvColumns table;
  read_header_record(reader, record, table.summary);
  const std::vector<std::string_view>& header = record.cells();
  table.headers.assign(header.begin(), header.end());
  table.columns.resize(table.headers.size());
  table.separator = reader.separator();
  table.decimal_comma = table.separator != ',';
  const std::size_t width = table.headers.size();
  std::uint64_t next_call = bytes_between_calls;
  while (reader.next(record)) {
    TableSummary& summary = table.summary;
    summary.lines += record.lines;
    if (record.kind == RecordKind::comment) {
      ++summary.comment_lines;
      continue;
    }
    if (record.kind == RecordKind::blank) {
      summary.blank_lines += record.lines;
      continue;
    }
    summary.row_lines += record.lines;
    const std::vector<std::string_view>& cells = record.cells();
    if (record.fault != RecordFault::none) {
      table.row_errors.emplace_back(table.rows, std::string(describe(record.fault)));
    } else if (cells.size() != width) {
      table.row_errors.emplace_back(table.rows, width_refusal(cells.size(), width));
    }
    for (std::size_t c = 0; c < width; ++c) {
      add_cell(table, c, c < cells.size() ? cells[c] : std::string_view{});
    }
    ++table.rows;
    if (between && reader.bytes_consumed() >= next_call) {
      next_call = reader.bytes_consumed() + bytes_between_calls;
      between();
    }
  }
  table.summary.rows = table.rows;
  table.summary.failed_rows = table.row_errors.size();
  return table;
}

}  // namespace meltredox::tables
