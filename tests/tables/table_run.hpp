/*
 * A string becomes a byte source through read_from, which both CsvTable and CsvReader pull from.
 * run_table drives a CsvTable with it and gathers output, notices and row errors in one TableRun;
 * records_of then splits such an output into cells to compare.
 */
#pragma once

// Runs a CSV table through the batch pipeline in memory and reads the output back into cells.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/csv_reader.hpp"
#include "tables/csv_table.hpp"

namespace meltredox::tables::testing {

inline ReadBytes read_from(std::string text, std::size_t chunk = 1 << 20) {
  return [text = std::move(text), chunk, offset = std::size_t{0}](char* buffer,
                                                                  std::size_t capacity) mutable {
    // Bounded by the caller's buffer, the chunk size and what is left. Once the text is used up
    // this is 0, which tells the reader that the input has ended.
    const std::size_t size = std::min({capacity, chunk, text.size() - offset});
    std::memcpy(buffer, text.data() + offset, size);
    offset += size;
    return size;
  };
}

struct TableRun {
  std::string output;
  TableSummary summary;
  std::vector<std::string> notices;
  std::vector<std::pair<std::uint64_t, std::string>> row_errors;
};

// `read_chunk` small makes records cross buffer refills.
inline TableRun run_table(const std::string& input, CsvTableOptions options = {},
                          std::size_t read_chunk = 1 << 20) {
  TableRun run;
  // The callbacks write into run by reference, so run is declared before the table and outlives
  // it.
  CsvTable table(read_from(input, read_chunk), std::move(options),
                 TableReport{
                     [&](std::string_view text) { run.notices.emplace_back(text); },
                     [&](std::uint64_t line, std::string_view reason) {
                       run.row_errors.emplace_back(line, std::string(reason));
                     },
                     {},
                 });
  run.summary =
      table.run([&](const char* data, std::size_t size) { run.output.append(data, size); });
  return run;
}

// The records of a CSV text as cells.
inline std::vector<std::vector<std::string>> records_of(const std::string& text,
                                                        char separator = ',') {
  std::vector<std::vector<std::string>> records;
  CsvReader reader(read_from(text), separator);
  CsvRecord record;
  while (reader.next(record)) {
    const std::vector<std::string_view>& cells = record.cells();
    // Builds strings from the views, so the stored cells stay valid when the next call to next()
    // refills the record.
    records.emplace_back(cells.begin(), cells.end());
  }
  return records;
}

}  // namespace meltredox::tables::testing
