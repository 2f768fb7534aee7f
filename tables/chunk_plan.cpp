#include "tables/chunk_plan.hpp"

#include <algorithm>

#include "redox/thread_team.hpp"
#include "uncertainty/monte_carlo.hpp"

namespace meltredox::tables {

std::size_t rows_per_chunk(std::uint32_t draws, std::size_t chunk_rows) {
  if (draws == 0) {
    return chunk_rows;
  }
  return std::clamp<std::size_t>(chunk_draws / draws, 1, chunk_rows);
}

unsigned run_threads(unsigned requested, std::size_t chunks, std::uint32_t draws) {
  const unsigned threads = redox::thread_count(requested, chunks);
  if (draws == 0) {
    return threads;
  }
  const std::size_t fit = monte_carlo_memory_budget / uncertainty::workspace_bytes(draws);
  return static_cast<unsigned>(std::clamp<std::size_t>(fit, 1, threads));
}

}  // namespace meltredox::tables
