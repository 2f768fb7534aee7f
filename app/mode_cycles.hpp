#pragma once

#include <cstdint>
#include <optional>

#include "app/console.hpp"
#include "redox/melt_input.hpp"

namespace meltredox {

// Counts the cycles that reached their report and stops the program (ProgramStop, cycle_limit)
// when a cap is set and reached. Without a cap the cycles never end.
class CycleBudget {
 public:
  explicit CycleBudget(std::optional<std::uint64_t> max_cycles) : max_cycles_(max_cycles) {}
  void before_cycle() const;
  void after_report() { ++done_; }

 private:
  std::optional<std::uint64_t> max_cycles_;
  std::uint64_t done_ = 0;
};

// The three mode routines. Each runs dialogue, computation and report, cycle after cycle, on the
// one record of the run; they leave only by ProgramStop.
[[noreturn]] void CAL_FE_1(Console& console, MeltInput& melt, CycleBudget& budget);
[[noreturn]] void CAL_FE_2(Console& console, MeltInput& melt, CycleBudget& budget);
[[noreturn]] void CAL_OXYGENFUGACITY_1(Console& console, MeltInput& melt, CycleBudget& budget);

}  // namespace meltredox
