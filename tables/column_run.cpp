#include "tables/column_run.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "tables/chunk_plan.hpp"
#include "tables/ordered_chunks.hpp"

namespace meltredox::tables {

namespace {

struct ColumnChunk {
  std::size_t begin = 0;
  std::size_t rows = 0;
  ChunkOutput results;
};

}  // namespace

void run_columns(const TableLayout& layout, const ChunkInput& table, const ChunkOptions& options,
                 unsigned threads, std::span<double* const> into, const ChunkComputed& computed,
                 const ChunkResults& done) {
  // The Fe3+/ΣFe column is judged whole: each chunk is given the first percentage before it,
  // as a CSV run learns it from the chunks before.
  std::size_t first_percent = table.rows;
  if (const double* fractions = table.column[index(Field::fe3_fet)];
      fractions != nullptr && std::isnan(table.percent_before)) {
    for (std::size_t i = 0; i < table.rows; ++i) {
      if (fractions[i] > 1.0 && fractions[i] <= 100.0 &&
          (table.refused == nullptr || table.refused[i] == 0)) {
        first_percent = i;
        break;
      }
    }
  }
  const std::size_t rows = rows_per_chunk(options.draws);
  const std::size_t chunks = std::max<std::size_t>(1, (table.rows + rows - 1) / rows);
  ChunkOptions per_thread = options;
  per_thread.threads = 1;  // the threads are the chunks'
  std::size_t next = 0;
  const unsigned count = run_threads(threads, chunks, options.draws);
  check_draw_memory(count, options.draws);
  OrderedChunks<ColumnChunk, ChunkCalculator>::run(
      count, [&] { return std::make_unique<ChunkCalculator>(layout, per_thread); },
      [&](ColumnChunk& chunk) {
        chunk.begin = next;
        chunk.rows = std::min(rows, table.rows - next);
        next += chunk.rows;
        return next < table.rows;
      },
      [&](ChunkCalculator& calculator, ColumnChunk& chunk) {
        chunk.results.into.clear();
        for (double* column : into) {
          chunk.results.into.push_back(column + chunk.begin);
        }
        ChunkInput part = table.part(chunk.begin, chunk.rows);
        if (first_percent < chunk.begin) {
          part.percent_before = table.column[index(Field::fe3_fet)][first_percent];
        }
        calculator.compute(part, chunk.results);
        if (computed) {
          computed(chunk.begin, chunk.results);
        }
      },
      [&](ColumnChunk& chunk) {
        if (done) {
          done(chunk.begin, chunk.results);
        }
      },
      // A chunk holds little beyond its texts (its numbers are in place already): enough of
      // them in flight that the threads go on while `done` (Python's strings, made on one
      // thread) catches up.
      4 * std::size_t{count} + 2);
}

}  // namespace meltredox::tables
