/*
 * Tells whether the arrays of one column call can be written by several threads at once.
 * column_ranges hands each input and result column to a local collector, which turns it into a
 * byte range and marks the results. The verdict is formed after the last column is in, by
 * comparing the ranges pairwise. No column's contents are read, only addresses and the row count.
 */
#include "redox/column_ranges.hpp"

#include <array>
#include <cstdint>
#include <limits>

namespace meltredox::redox {

namespace {

// Half-open: `end` is the first byte after the column, so two columns laid back to back do not
// overlap.
struct Range {
  std::uintptr_t begin;
  std::uintptr_t end;
  bool result;
};

// Every column's bytes, the absent (null) ones and those of no row left out.
class Ranges {
 public:
  explicit Ranges(std::size_t rows) : rows_(rows) {}

  template <typename T>
  void add(const T* column, bool result) {
    if (column == nullptr || rows_ == 0) {
      return;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(column);
    constexpr std::uintptr_t most = std::numeric_limits<std::uintptr_t>::max();
    // Both tests are arranged so that they cannot wrap: the first bounds the product by division,
    // the second bounds the sum by subtraction.
    if (rows_ > most / sizeof(T) || begin > most - rows_ * sizeof(T)) {
      beyond_memory_ = true;
      return;
    }
    ranges_[count_++] = {begin, begin + rows_ * sizeof(T), result};
  }

  ColumnRanges verdict() const {
    if (beyond_memory_) {
      return ColumnRanges::beyond_memory;
    }
    for (std::size_t a = 0; a < count_; ++a) {
      for (std::size_t b = a + 1; b < count_; ++b) {
        const Range& x = ranges_[a];
        const Range& y = ranges_[b];
        // Two inputs may overlap, so a pair counts when at least one is a result. With 3 rows of
        // doubles, a column at 1000 ends at 1024: one at 1008 overlaps it, one at 1024 does not.
        if ((x.result || y.result) && x.begin < y.end && y.begin < x.end) {
          return ColumnRanges::overlapping;
        }
      }
    }
    return ColumnRanges::apart;
  }

 private:
  // The added 1 is the buffers column, and the 4 below are the result columns that column_ranges
  // adds by hand. add() does not check the array's bounds, so another hand-added column needs its
  // count raised here.
  static constexpr std::size_t input_count = 0 MELTREDOX_INPUTS(MELTREDOX_PLUS_ONE) + 1;
  static constexpr std::size_t result_count = 4 MELTREDOX_RESULT_NUMBERS(MELTREDOX_PLUS_ONE);

  std::size_t rows_;
  std::array<Range, input_count + result_count> ranges_{};
  std::size_t count_ = 0;
  bool beyond_memory_ = false;
};

}  // namespace

ColumnRanges column_ranges(const InputColumns& input, const ResultColumns& output) {
  Ranges ranges(input.rows);
#define MELTREDOX_ADD_INPUT(member, ...) ranges.add(input.member, false);
  MELTREDOX_INPUTS(MELTREDOX_ADD_INPUT)
#undef MELTREDOX_ADD_INPUT
  ranges.add(input.buffers, false);
  ranges.add(output.status, true);
  ranges.add(output.problem_quantity, true);
  ranges.add(output.problem_kind, true);
  ranges.add(output.newton_steps, true);
#define MELTREDOX_ADD_RESULT(member, ...) ranges.add(output.member, true);
  MELTREDOX_RESULT_NUMBERS(MELTREDOX_ADD_RESULT)
#undef MELTREDOX_ADD_RESULT
  return ranges.verdict();
}

}  // namespace meltredox::redox
