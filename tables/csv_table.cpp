#include "tables/csv_table.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include "tables/chunk_workers.hpp"
#include "tables/csv_chunk.hpp"
#include "tables/csv_writer.hpp"
#include "tables/output_columns.hpp"

namespace meltredox::tables {

namespace {

// A chunk is cut at this many bytes of input too, so that long rows do not make it large.
constexpr std::size_t chunk_bytes = std::size_t{1} << 20;

// With Monte Carlo draws a chunk holds about this many evaluations (a few milliseconds' work).
constexpr std::size_t chunk_draws = std::size_t{1} << 15;

std::size_t rows_per_chunk(const CsvTableOptions& options) {
  if (options.draws == 0) {
    return options.chunk_rows;
  }
  return std::clamp<std::size_t>(chunk_draws / options.draws, 1, options.chunk_rows);
}

}  // namespace

CsvTable::CsvTable(ReadBytes read, CsvTableOptions options, TableReport report)
    : reader_(std::move(read), options.separator, options.record_bytes),
      options_(std::move(options)),
      report_(std::move(report)) {
  for (;;) {
    if (!reader_.next(record_)) {
      throw TableError("the input is empty: the first line must name the columns");
    }
    summary_.lines += record_.lines;
    if (record_.kind == RecordKind::comment) {
      ++summary_.comment_lines;
      continue;
    }
    if (record_.kind == RecordKind::blank) {
      summary_.blank_lines += record_.lines;
      continue;
    }
    if (record_.fault != RecordFault::none) {
      throw TableError("line " + std::to_string(record_.line) +
                       ": the header cannot be read: " + std::string(describe(record_.fault)));
    }
    summary_.header_lines = record_.lines;
    break;
  }
  const std::vector<std::string_view>& cells = record_.cells();
  layout_ =
      read_layout(std::vector<std::string>(cells.begin(), cells.end()),
                  {.missing_as_zero = options_.missing_as_zero, .monte_carlo = options_.draws > 0});
  if (!layout_.ok()) {
    std::string text;
    for (const std::string& error : layout_.errors) {
      text += (text.empty() ? "" : "\n") + error;
    }
    throw TableError(text);
  }
  if (report_.notice) {
    for (const std::string& notice : layout_notices(layout_)) {
      report_.notice(notice);
    }
    for (const std::string& clash : output_name_clashes(
             layout_, output_columns(layout_, options_.models, options_.draws > 0))) {
      report_.notice(clash);
    }
    if (options_.draws == 0 && layout_.has_spreads()) {
      report_.notice("the uncertainty columns are not drawn: --draws N propagates them");
    }
  }
}

bool CsvTable::fill(RowChunk& chunk) {
  chunk.clear();
  chunk.first_row = rows_read_;
  const std::size_t rows = rows_per_chunk(options_);
  while (chunk.size() < rows && chunk.bytes.size() < chunk_bytes) {
    if (!reader_.next(record_)) {
      chunk.bytes_consumed = reader_.bytes_consumed();
      return false;
    }
    summary_.lines += record_.lines;
    if (record_.kind == RecordKind::comment) {
      ++summary_.comment_lines;
    } else if (record_.kind == RecordKind::blank) {
      summary_.blank_lines += record_.lines;
    } else {
      summary_.row_lines += record_.lines;
      chunk.add(record_);
      ++rows_read_;
    }
  }
  chunk.bytes_consumed = reader_.bytes_consumed();
  return true;
}

void CsvTable::emit(RowChunk& chunk, const WriteBytes& write) {
  write(chunk.output.data(), chunk.output_size);
  summary_.rows += chunk.size();
  summary_.failed_rows += chunk.failures.size();
  summary_.warned_rows += chunk.warned_rows;
  if (report_.row_error) {
    for (const auto& [line, reason] : chunk.failures) {
      report_.row_error(line, reason);
    }
  }
  if (report_.progress) {
    report_.progress(chunk.bytes_consumed, summary_.rows);
  }
}

TableSummary CsvTable::run(WriteBytes write) {
  const char input_separator = reader_.separator();
  const ChunkFormat format{
      input_separator,
      options_.output_separator != 0 ? options_.output_separator : input_separator,
      input_separator != ',',
      options_.digits,
  };
  const ChunkOptions chunk_options{1, options_.models, options_.draws, options_.seed};
  const auto make_processor = [&] {
    return std::make_unique<ChunkProcessor>(layout_, chunk_options, format);
  };
  // The chunks' output is already CSV text: the writer only joins it, row ends included.
  CsvWriter writer(write, format.output_separator, options_.digits);
  for (const std::string& header : layout_.headers) {
    writer.text(header);
  }
  for (const OutputColumn& column : output_columns(layout_, options_.models, options_.draws > 0)) {
    writer.text(column.name);
  }
  writer.end_row();
  writer.flush();

  const unsigned jobs = options_.jobs == 0 ? default_threads() : options_.jobs;
  if (jobs <= 1) {
    // No thread at all: the same code, one chunk after the other.
    const std::unique_ptr<ChunkProcessor> processor = make_processor();
    RowChunk chunk;
    for (bool more = true; more;) {
      more = fill(chunk);
      processor->process(chunk);
      emit(chunk, write);
    }
  } else {
    // Enough chunks in flight to keep every thread busy while the oldest is written; memory is
    // bounded by their number times the chunk size. The workers are declared after the chunks
    // so that, when a write fails, they stop before the chunks they work on go away.
    std::vector<std::unique_ptr<RowChunk>> chunks;
    for (unsigned i = 0; i < jobs + 2; ++i) {
      chunks.push_back(std::make_unique<RowChunk>());
    }
    ChunkWorkers workers(jobs, make_processor);
    std::deque<RowChunk*> in_flight;
    std::size_t next_free = 0;
    for (bool more = true; more;) {
      RowChunk& chunk = *chunks[next_free];
      next_free = (next_free + 1) % chunks.size();
      more = fill(chunk);
      workers.submit(chunk);
      in_flight.push_back(&chunk);
      while (!in_flight.empty() && (in_flight.size() == chunks.size() || !more)) {
        workers.wait(*in_flight.front());
        emit(*in_flight.front(), write);
        in_flight.pop_front();
      }
    }
  }
  return summary_;
}

}  // namespace meltredox::tables
