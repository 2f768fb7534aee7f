// Split points on arbitrary bytes, in memory: the table cut where the engine says, each part
// computed with the header before it and its first row, and the parts' outputs and row errors
// joined, must be the whole table's run, or the table refused alike. The first two bytes choose
// the cut and the run's options. Besides the sanitizers' findings it traps when the parts do not
// lie end to end over the input, or when joined they differ from the whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/csv_reader.hpp"
#include "tables/csv_table.hpp"
#include "tables/split_points.hpp"

namespace {

using namespace meltredox::tables;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

ReadBytes reader_of(std::string_view input, std::size_t piece) {
  return [input, piece, offset = std::size_t{0}](char* buffer, std::size_t capacity) mutable {
    const std::size_t size = std::min({capacity, piece, input.size() - offset});
    std::memcpy(buffer, input.data() + offset, size);
    offset += size;
    return size;
  };
}

struct Outcome {
  bool refused = false;
  std::string output;  // without its header for a part after the first
  std::vector<std::pair<std::uint64_t, std::string>> row_errors;
  std::uint64_t rows = 0;
};

Outcome run(std::string_view input, const CsvTableOptions& options, bool drop_header) {
  Outcome outcome;
  const TableReport report{
      {},
      [&](std::uint64_t line, std::string_view reason) {
        outcome.row_errors.emplace_back(line, std::string(reason));
      },
      {},
  };
  char separator = ',';
  try {
    CsvTable table(reader_of(input, 1 << 16), options, report);
    separator = table.separator();
    outcome.rows =
        table.run([&](const char* data, std::size_t size) { outcome.output.append(data, size); })
            .rows;
  } catch (const TableError&) {
    outcome.refused = true;
    return outcome;
  }
  if (drop_header) {
    CsvReader output(reader_of(outcome.output, 1 << 16), separator, outcome.output.size() + 16);
    CsvRecord record;
    require(output.next(record));
    outcome.output.erase(0, output.bytes_consumed());
  }
  return outcome;
}

constexpr char separators[] = {0, ',', ';', '\t'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const std::uint8_t first = data[0];
  const std::uint8_t second = data[1];
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  CsvTableOptions options;
  options.separator = separators[first & 3];
  options.missing_as_zero = true;
  options.draws = (second & 0x80) != 0 ? 1 + second % 3 : 0;
  options.record_bytes = 16 + (second & 0x7F) * 8;
  SplitOptions cut;
  cut.separator = options.separator;
  cut.record_bytes = options.record_bytes;
  cut.size = input.size();
  if ((first & 4) != 0) {
    cut.rows_per_part = 1 + (first >> 3) % 4;
  } else {
    cut.parts = 2 + (first >> 3);
  }
  const Outcome whole = run(input, options, false);
  TableSplit split;
  try {
    split = split_points(reader_of(input, 1 + size % 61), cut);
  } catch (const TableError&) {
    // A line longer than a record may be stops the reading, as it stops the run.
    require(whole.refused);
    return 0;
  }

  require(!split.parts.empty() && split.parts.front().bytes.begin == 0 &&
          split.parts.back().bytes.end == input.size());
  Outcome joined;
  for (std::size_t k = 0; k < split.parts.size(); ++k) {
    const TablePart& part = split.parts[k];
    require(k == 0 || part.bytes.begin == split.parts[k - 1].bytes.end);
    require(k == 0 || part.first_row == split.parts[k - 1].first_row + split.parts[k - 1].rows);
    std::string bytes(input.substr(part.bytes.begin, part.bytes.end - part.bytes.begin));
    CsvTableOptions part_options = options;
    part_options.first_row = part.first_row;
    const Outcome one = run(k == 0 ? bytes : split.header + bytes, part_options, k > 0);
    if (one.refused) {
      require(k == 0 && whole.refused);
      return 0;
    }
    require(one.rows == part.rows);
    joined.output += one.output;
    for (const auto& [line, reason] : one.row_errors) {
      joined.row_errors.emplace_back(input_line(split, k, line), reason);
    }
  }
  require(!whole.refused && joined.output == whole.output && joined.row_errors == whole.row_errors);
  return 0;
}
