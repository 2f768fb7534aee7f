#pragma once

#include <cstdint>
#include <optional>

#include "app/console.hpp"
#include "app/melt_record.hpp"

namespace meltredox::console {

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

// The three modes. Each runs dialogue, computation and report, cycle after cycle, on the one
// record of the run; they leave only by ProgramStop.

// Mode 1 (historically CAL_FE_1): Fe2O3 and FeO at an oxygen fugacity given relative to NNO.
[[noreturn]] void iron_split_at_nno_cycles(Console& console, MeltInput& melt, CycleBudget& budget);

// Mode 2 (CAL_FE_2): the same relative to FMQ.
[[noreturn]] void iron_split_at_fmq_cycles(Console& console, MeltInput& melt, CycleBudget& budget);

// Mode 3 (CAL_OXYGENFUGACITY_1): the oxygen fugacity relative to NNO and FMQ of a given Fe2O3
// and FeO.
[[noreturn]] void oxygen_fugacity_cycles(Console& console, MeltInput& melt, CycleBudget& budget);

}  // namespace meltredox::console
