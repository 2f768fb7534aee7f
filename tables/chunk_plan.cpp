/*
 * Sizes a run before it starts: the rows in a chunk, the threads to use, and whether the Monte
 * Carlo scratch of those threads can be allocated. With 0 draws the memory budget plays no part
 * and the allocation is not tried.
 */
#include "tables/chunk_plan.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "redox/thread_team.hpp"
#include "tables/csv_table.hpp"
#include "uncertainty/monte_carlo.hpp"

namespace meltredox::tables {

std::size_t rows_per_chunk(std::uint32_t draws, std::size_t chunk_rows) {
  if (draws == 0) {
    return chunk_rows;
  }
  // 1000 draws give 32768 / 1000 = 32 rows. Above 32768 draws the quotient is 0, and the clamp
  // keeps one row.
  return std::clamp<std::size_t>(chunk_draws / draws, 1, chunk_rows);
}

unsigned run_threads(unsigned requested, std::size_t chunks, std::uint32_t draws) {
  const unsigned threads = redox::thread_count(requested, chunks);
  if (draws == 0) {
    return threads;
  }
  const std::size_t fit = monte_carlo_memory_budget / uncertainty::workspace_bytes(draws);
  // When one thread's workspace exceeds the budget, fit is 0 and one thread still runs.
  return static_cast<unsigned>(std::clamp<std::size_t>(fit, 1, threads));
}

void check_draw_memory(unsigned threads, std::uint32_t draws) {
  if (draws == 0) {
    return;
  }
  const std::size_t bytes = std::size_t{threads} * uncertainty::workspace_bytes(draws);
  // Through a volatile pointer, so that the compiler cannot leave the unused allocation out.
  void* volatile probe = ::operator new(bytes, std::nothrow);
  if (probe != nullptr) {
    ::operator delete(probe);
  } else {
    throw std::runtime_error(
        "the Monte Carlo draws need about " + std::to_string(bytes >> 20) + " MB (" +
        std::to_string(draws) + " draws a row on " + std::to_string(threads) +
        " threads), more than this process may have: fewer draws or threads may do");
  }
}

}  // namespace meltredox::tables
