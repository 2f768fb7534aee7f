// The whole batch table run (header, rows, quoting, separators, decimal commas, comments, the
// options) on arbitrary bytes, in memory. The first two bytes choose the options. Besides the
// sanitizers' findings it traps when a line of the input is unaccounted for, when an output row
// has another number of cells than the header, or when the input arriving in small pieces, or
// computed on two threads, gives other bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/model_selection.hpp"
#include "tables/csv_reader.hpp"
#include "tables/csv_table.hpp"

namespace {

using meltredox::tables::CsvReader;
using meltredox::tables::CsvRecord;
using meltredox::tables::CsvTable;
using meltredox::tables::CsvTableOptions;
using meltredox::tables::TableError;
using meltredox::tables::TableReport;
using meltredox::tables::TableSummary;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

struct Outcome {
  bool refused = false;  // the header could not be computed
  std::string output;
  std::string messages;
  TableSummary summary;
  char separator = ',';
};

Outcome run(std::string_view input, const CsvTableOptions& options, std::size_t piece) {
  Outcome outcome;
  const auto read = [input, piece, offset = std::size_t{0}](char* buffer,
                                                            std::size_t capacity) mutable {
    const std::size_t size = std::min({capacity, piece, input.size() - offset});
    std::memcpy(buffer, input.data() + offset, size);
    offset += size;
    return size;
  };
  const TableReport report{
      [&](std::string_view text) { outcome.messages.append(text).push_back('\n'); },
      [&](std::uint64_t line, std::string_view reason) {
        outcome.messages.append(std::to_string(line)).append(reason).push_back('\n');
      },
      {},
  };
  try {
    CsvTable table(read, options, report);
    outcome.separator =
        options.output_separator != 0 ? options.output_separator : table.separator();
    outcome.summary =
        table.run([&](const char* data, std::size_t size) { outcome.output.append(data, size); });
  } catch (const TableError&) {
    outcome.refused = true;
  }
  return outcome;
}

// Physical lines: each LF, CR LF or lone CR ends one, and text after the last ends one more. A
// UTF-16 table (its byte-order mark first) is read as code units: a 0A or 0D byte inside another
// character ends no line.
std::uint64_t count_utf16_lines(std::string_view text, bool little_endian) {
  const auto unit = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(text[i]);
    const auto second = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0xFFu;
    return little_endian ? first | second << 8 : first << 8 | second;
  };
  std::uint64_t lines = 0;
  bool open = false;  // text since the last line end
  for (std::size_t i = 2; i < text.size(); i += 2) {
    const unsigned u = unit(i);
    if (u == '\n' || (u == '\r' && (i + 2 >= text.size() || unit(i + 2) != '\n'))) {
      ++lines;
      open = false;
    } else {
      open = u != '\r';
    }
  }
  return lines + (open ? 1 : 0);
}

std::uint64_t count_lines(std::string_view text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    return count_utf16_lines(text, text[0] == '\xFF');
  }
  std::uint64_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++lines;
    }
  }
  const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  if (text.size() > start && text.back() != '\n' && text.back() != '\r') {
    ++lines;
  }
  return lines;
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
  options.output_separator = separators[(first >> 2) & 3];
  options.missing_as_zero = (first & 16) != 0;
  if ((first & 32) != 0) {
    options.models = meltredox::models::select_redox_models("all").models;
  }
  options.digits = (second & 1) != 0 ? 1 + (second >> 1) % 17 : 0;
  // A few Monte Carlo draws, so that uncertainty columns are read and drawn too.
  options.draws = (second & 0x80) != 0 ? 1 + second % 7 : 0;
  // Small limits, so that rows cross chunks and records hit their size limit.
  options.record_bytes = 16 + (second >> 3) * 8;
  options.chunk_rows = 1 + (first >> 6) * 3;

  const Outcome whole = run(input, options, 1 << 16);
  if (!whole.refused) {
    const TableSummary& s = whole.summary;
    require(s.header_lines + s.row_lines + s.comment_lines + s.blank_lines == s.lines);
    require(s.lines == count_lines(input));
    require(s.failed_rows <= s.rows && s.rows <= s.row_lines);

    // The output reads back as the header and one record per row, each of the header's size.
    CsvReader reader(
        [&, offset = std::size_t{0}](char* buffer, std::size_t capacity) mutable {
          const std::size_t n = std::min(capacity, whole.output.size() - offset);
          std::memcpy(buffer, whole.output.data() + offset, n);
          offset += n;
          return n;
        },
        whole.separator, whole.output.size() + 16);
    CsvRecord record;
    std::size_t records = 0;
    std::size_t header_cells = 0;
    while (reader.next(record)) {
      require(record.kind == meltredox::tables::RecordKind::row);
      require(record.fault == meltredox::tables::RecordFault::none);
      const std::size_t cells = record.cells().size();
      header_cells = records == 0 ? cells : header_cells;
      require(cells == header_cells);
      ++records;
    }
    require(records == s.rows + 1);
  }

  // Input arriving in small pieces, and rows computed on two threads, give the same bytes. A
  // table refused part way (a line longer than a record may be) is refused in every way; what
  // was written before it, which a caller throws away, may depend on the chunks in flight.
  const Outcome pieces = run(input, options, 1 + size % 7);
  require(pieces.refused == whole.refused);
  require(whole.refused || (pieces.output == whole.output && pieces.messages == whole.messages));
  if (size % 5 == 0) {
    CsvTableOptions threaded = options;
    threaded.jobs = 2;
    const Outcome two = run(input, threaded, 1 << 16);
    require(two.refused == whole.refused);
    require(whole.refused || (two.output == whole.output && two.messages == whole.messages));
  }
  return 0;
}
