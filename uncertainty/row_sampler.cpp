#include "uncertainty/row_sampler.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "uncertainty/first_tries.hpp"
#include "uncertainty/random_streams.hpp"
#include "uncertainty/standard_normal.hpp"

namespace meltredox::uncertainty {

namespace {

constexpr double not_given = std::numeric_limits<double>::quiet_NaN();

constexpr double infinity = std::numeric_limits<double>::infinity();

// The values a drawn input may take, as [lowest, ...) and (above, below); a draw outside is
// drawn again. Contents and pressures cannot be negative, a temperature in kelvin must be
// positive, a fraction of the iron lies strictly between 0 and 1 (the library refuses 0 and 1);
// an offset from a buffer has no bound.
struct Bounds {
  double lowest;
  double above;
  double below;
};

Bounds bounds_of(Input input) {
  switch (input) {
    case Input::temperature:
      return {-infinity, 0.0, infinity};
    case Input::fe3_fet:
      return {-infinity, 0.0, 1.0};
    case Input::offset:
      return {-infinity, -infinity, infinity};
    default:
      return {0.0, -infinity, infinity};
  }
}

struct ResolvedSpread {
  double sd = 0.0;
  SpreadProblem problem = SpreadProblem::none;
};

double at(const double* column, std::size_t row) {
  return column != nullptr ? column[row] : not_given;
}

// The absolute standard deviation of a value with the row's absolute and relative ones.
ResolvedSpread resolve(double value, double sd, double sd_pct) {
  const bool absolute = !std::isnan(sd) && sd != 0.0;
  const bool relative = !std::isnan(sd_pct) && sd_pct != 0.0;
  if (absolute && relative) {
    return {0.0, SpreadProblem::both_given};
  }
  const double given = absolute ? sd : relative ? sd_pct : 0.0;
  if (given < 0.0) {
    return {0.0, SpreadProblem::negative};
  }
  if (!std::isfinite(given)) {
    return {0.0, SpreadProblem::not_finite};
  }
  const double resolved = relative ? std::abs(value) * sd_pct / 100.0 : given;
  if (!std::isnan(value) && !std::isfinite(resolved)) {
    return {0.0, SpreadProblem::not_finite};  // a percentage so large that the sd overflows
  }
  return {resolved, SpreadProblem::none};
}

}  // namespace

RowSampler::RowSampler(const InputColumns& input, const SpreadColumns& spreads, std::size_t row,
                       std::uint64_t row_number, std::uint64_t seed, std::uint32_t draws)
    : row_number_(row_number), seed_(seed), draws_(draws) {
  columns_.rows = 1;
  buffer_ = input.buffers != nullptr ? input.buffers[row] : input.buffer;
  columns_.buffer = buffer_;
  for (const Input q : all_inputs) {
    const auto i = static_cast<std::size_t>(q);
    const double* column = input.*input_column(q);
    present_[i] = column != nullptr;
    values_[i] = at(column, row);
    columns_.*input_column(q) = present_[i] ? &values_[i] : nullptr;
  }
  central_ = calculate_row(columns_, 0);
  iron_split_ = !std::isnan(values_[static_cast<std::size_t>(Input::offset)]);

  for (const Input q : all_inputs) {
    const auto i = static_cast<std::size_t>(q);
    const ResolvedSpread spread =
        resolve(values_[i], at(spreads[q].sd, row), at(spreads[q].sd_pct, row));
    if (spread.problem != SpreadProblem::none) {
      spread_input_ = q;
      spread_problem_ = spread.problem;
      varied_count_ = 0;
      return;
    }
    // An input the row does not give stays not given: varying it would change the calculation.
    if (present_[i] && !std::isnan(values_[i]) && spread.sd > 0.0) {
      const Bounds b = bounds_of(q);
      varied_[varied_count_++] = {q, values_[i], spread.sd, b.lowest, b.above, b.below};
    }
  }
}

// The input's value in a draw: its mean plus sd times a standard normal deviate, drawn again
// (from the next uniforms of the same stream) while outside its bounds; NaN once the stream's
// uniforms run out.
double RowSampler::truncated_normal(const Varied& varied, std::uint32_t draw) const {
  UniformSource source(seed_, row_number_, static_cast<unsigned>(varied.input), draw);
  while (source.available()) {
    const double value = varied.mean + varied.sd * standard_normal(source);
    if (value >= varied.lowest && value > varied.above && value < varied.below) {
      return value;
    }
  }
  return not_given;
}

void RowSampler::draw_block(std::uint32_t first) {
  block_first_ = first;
  block_size_ = std::min(block, draws_ - first);
  block_exhausted_ = false;
  for (std::size_t v = 0; v < varied_count_; ++v) {
    const Varied& varied = varied_[v];
    auto& values = block_values_[v];
    // The common case in bulk, as truncated_normal() begins: the first uniform falls inside its
    // layer's rectangle and the value inside its bounds. Anything else starts over there.
    const FirstTryInput tries{
        seed_,
        UniformSource(seed_, row_number_, static_cast<unsigned>(varied.input), first).position(),
        varied.mean,
        varied.sd,
        varied.lowest,
        varied.above,
        varied.below};
    first_tries(tries, block_size_, values.data());
    for (std::uint32_t j = 0; j < block_size_; ++j) {
      if (std::isnan(values[j])) {
        values[j] = truncated_normal(varied, first + j);
        block_exhausted_ = block_exhausted_ || std::isnan(values[j]);
      }
    }
  }
}

bool RowSampler::draw(std::uint32_t draw) {
  if (draw - block_first_ >= block_size_) {
    draw_block(draw - draw % block);
  }
  const std::uint32_t j = draw - block_first_;
  for (std::size_t v = 0; v < varied_count_; ++v) {
    values_[static_cast<std::size_t>(varied_[v].input)] = block_values_[v][j];
  }
  if (!block_exhausted_) {
    return true;
  }
  for (std::size_t v = 0; v < varied_count_; ++v) {
    if (std::isnan(block_values_[v][j])) {
      return false;
    }
  }
  return true;
}

double RowSampler::value(Input input) const {
  const auto i = static_cast<std::size_t>(input);
  return present_[i] ? values_[i] : not_given;
}

}  // namespace meltredox::uncertainty
