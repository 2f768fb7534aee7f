#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <meltredox/columns.hpp>
#include <meltredox/result.hpp>

#include "uncertainty/input_spreads.hpp"

namespace meltredox::uncertainty {

// The varied copies of one row: its central values, the inputs that carry an uncertainty, and
// a one-row set of columns that the library reads each draw from. Each draw perturbs only the
// inputs with an uncertainty, and only where the row gives them, so every draw takes the same
// calculation (iron split or fugacity) as the row itself.
class RowSampler {
 public:
  RowSampler(const InputColumns& input, const SpreadColumns& spreads, std::size_t row,
             std::uint64_t row_number, std::uint64_t seed, std::uint32_t draws);
  RowSampler(const RowSampler&) = delete;  // `columns_` points into the object itself
  RowSampler& operator=(const RowSampler&) = delete;

  // The row computed from its central values.
  const Result& central() const { return central_; }

  // The first refused uncertainty of the row, if any (spread_problem() != none).
  Input spread_input() const { return spread_input_; }
  SpreadProblem spread_problem() const { return spread_problem_; }

  // True when some input of the row is varied.
  bool varies() const { return varied_count_ > 0; }

  // Sets the inputs of draw `draw` (below `draws`); false if a truncated normal ran out of
  // redraws (that input is then NaN).
  bool draw(std::uint32_t draw);

  // The library's result for the inputs of the last draw.
  Result evaluate() const { return calculate_row(columns_, 0); }

  // The value input `input` took in the last draw (NaN where the row does not give it).
  double value(Input input) const;
  // Every input's value in the last draw, by Input (NaN where the row does not give it).
  const std::array<double, input_count>& values() const { return values_; }
  // Whether the row splits its iron at an offset (the other rows compute their fugacity).
  bool iron_split() const { return iron_split_; }
  std::uint64_t row_number() const { return row_number_; }
  std::uint64_t seed() const { return seed_; }

 private:
  // An input with an uncertainty and the values it may take: at least `lowest`, above `above`,
  // below `below`.
  struct Varied {
    Input input;
    double mean;
    double sd;
    double lowest;
    double above;
    double below;
  };

  // The inputs of a block of successive draws are drawn input by input: one tight loop of
  // deviates instead of a pass through every input for each draw.
  static constexpr std::uint32_t block = 64;

  void draw_block(std::uint32_t first);
  double truncated_normal(const Varied& varied, std::uint32_t draw) const;

  std::uint64_t row_number_;
  std::uint64_t seed_;
  std::uint32_t draws_;
  std::uint32_t block_first_ = 0;
  std::uint32_t block_size_ = 0;
  bool block_exhausted_ = false;  // some draw of the block ran out of redraws
  std::array<std::array<double, block>, input_count> block_values_{};
  std::array<double, input_count> values_{};
  std::array<bool, input_count> present_{};
  std::array<Varied, input_count> varied_{};
  std::size_t varied_count_ = 0;
  Buffer buffer_ = Buffer::FMQ;
  bool iron_split_ = false;
  InputColumns columns_;
  Result central_;
  Input spread_input_ = Input::sio2;
  SpreadProblem spread_problem_ = SpreadProblem::none;
};

}  // namespace meltredox::uncertainty
