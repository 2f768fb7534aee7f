#pragma once

#include <cstddef>
#include <functional>

#include "tables/chunk.hpp"
#include "tables/table_layout.hpp"

namespace meltredox::tables {

// A whole table that is columns already (numpy arrays, the web page's arrays) through the engine:
// cut into chunks as a CSV table is, computed on up to `threads` threads (0: every core), and each
// chunk's results handed to `done(begin, results)` in row order on the calling thread, where
// `begin` is the chunk's first row within `table`. `done` may throw to stop the run (an
// interrupt): the threads end their chunk and are joined first. The results are the same bits for
// any number of threads.
void run_columns(const TableLayout& layout, const ChunkInput& table, const ChunkOptions& options,
                 unsigned threads,
                 const std::function<void(std::size_t begin, const ChunkOutput& results)>& done);

}  // namespace meltredox::tables
