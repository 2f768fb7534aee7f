#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "tables/chunk.hpp"
#include "tables/table_layout.hpp"

namespace meltredox::tables {

// A whole table that is columns already (numpy arrays, the web page's arrays) through the engine:
// cut into chunks as a CSV table is and computed on up to `threads` threads (0: every core). Each
// chunk's results go to `computed(begin, results)` on the thread that computed them, as soon as
// they are (for what may be done in parallel, such as copying numbers into place), then to
// `done(begin, results)` in row order on the calling thread; `begin` is the chunk's first row
// within `table`. Either may throw to stop the run (an interrupt): the threads end their chunk
// and are joined first. `computed` may take what it has used from the results (their texts):
// `done` gets what it left. The results are the same bits for any number of threads.
// With `into` (one array of table.rows values per number column of the output, in order), the
// numbers are written straight into those arrays, and a chunk's results hold none of them.
using ChunkComputed = std::function<void(std::size_t begin, ChunkOutput& results)>;
using ChunkResults = std::function<void(std::size_t begin, const ChunkOutput& results)>;
void run_columns(const TableLayout& layout, const ChunkInput& table, const ChunkOptions& options,
                 unsigned threads, std::span<double* const> into, const ChunkComputed& computed,
                 const ChunkResults& done);

}  // namespace meltredox::tables
