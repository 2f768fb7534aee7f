#pragma once

#include <cstddef>
#include <cstdint>

namespace meltredox::tables {

// Rows computed together. A chunk is also cut at `chunk_bytes` of CSV input, counting what each
// cell's place costs, so that neither long rows nor many empty cells make it large.
inline constexpr std::size_t default_chunk_rows = 2048;
inline constexpr std::size_t chunk_bytes = std::size_t{1} << 20;

// With Monte Carlo draws a chunk holds about this many evaluations (a few milliseconds' work), so
// that a table of a few thousand analyses still keeps every thread busy.
inline constexpr std::size_t chunk_draws = std::size_t{1} << 15;

// The most memory the Monte Carlo draws of a run's threads may take together; a run with more
// draws per row than fit on every core gets fewer threads.
inline constexpr std::size_t monte_carlo_memory_budget = std::size_t{1} << 30;

std::size_t rows_per_chunk(std::uint32_t draws, std::size_t chunk_rows = default_chunk_rows);

// The threads of a run of `chunks` chunks (SIZE_MAX: not known) asked for `requested` (0: every
// core): never more than cores or chunks, nor more than the Monte Carlo budget holds.
unsigned run_threads(unsigned requested, std::size_t chunks, std::uint32_t draws);

// Makes sure, before a run starts, that the Monte Carlo scratch of `threads` threads at `draws`
// draws a row can be had (it is taken once and given back at once: nothing is written to it);
// std::runtime_error saying how much is needed when it cannot, as under a memory limit.
void check_draw_memory(unsigned threads, std::uint32_t draws);

}  // namespace meltredox::tables
