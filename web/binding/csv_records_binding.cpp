// CSV text read back into cells by the table engine's own reader, for the page to show and draw
// the first rows of a result: quotes undone as the batch program's reader undoes them, a quoted
// line end kept inside its cell.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tables/csv_reader.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

// The records of `size` bytes at `address`, at most `max_records` of them, each as an array of
// its cells, or only of the cells numbered in `wanted` (an array of column numbers from 0; null:
// every cell; a short record's missing cells are ""). Unless `complete` (the bytes are the whole
// text) the last record is left out, since it may be cut short.
val read_csv_records(double address, double size, const std::string& separator, double max_records,
                     bool complete, const val& wanted) {
  const char* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(address));
  const auto length = static_cast<std::size_t>(size);
  std::size_t offset = 0;
  tables::CsvReader reader(
      [&](char* buffer, std::size_t capacity) {
        const std::size_t n = std::min(capacity, length - offset);
        std::memcpy(buffer, text + offset, n);
        offset += n;
        return n;
      },
      separator.size() == 1 ? separator[0] : '\0',
      // A result row is its input row (up to the limit) and the results after it.
      tables::CsvReader::max_record_bytes + (std::size_t{1} << 16));
  std::vector<int> columns;
  if (!wanted.isNull() && !wanted.isUndefined()) {
    columns = emscripten::vecFromJSArray<int>(wanted);
  }

  val records = val::array();
  tables::CsvRecord record;
  // Unless complete, one record more than wanted: the last one read may be cut short.
  const auto limit = static_cast<std::size_t>(max_records) + (complete ? 0 : 1);
  for (std::size_t count = 0; count < limit && reader.next(record); ++count) {
    const std::vector<std::string_view>& cells = record.cells();
    val row = val::array();
    if (columns.empty()) {
      for (const std::string_view cell : cells) {
        row.call<void>("push", std::string(cell));
      }
    } else {
      for (const int c : columns) {
        const bool present = c >= 0 && static_cast<std::size_t>(c) < cells.size();
        row.call<void>("push", present ? std::string(cells[c]) : std::string());
      }
    }
    records.call<void>("push", row);
  }
  if (!complete && records["length"].as<std::size_t>() > 0) {
    records.call<val>("pop");
  }
  return records;
}

}  // namespace

EMSCRIPTEN_BINDINGS(meltredox_csv_records) {
  emscripten::function("readCsvRecords", &read_csv_records);
}

}  // namespace meltredox::web
