/*
 * Runs the rows of a table through the calculation stages and hands back numbers and texts by
 * column. The constructor fixes the column list and the context the stages share; compute() then
 * prepares a chunk, and the stages pass data on through it and the output. Their order matters:
 * the library's call sets the statuses and log fO2 that later stages read. The prepared chunk
 * stays until the next one replaces it, and model_error_intervals() reads it.
 */
#include "tables/chunk.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace meltredox::tables {

ChunkInput ChunkInput::part(std::size_t begin, std::size_t count) const {
  // An absent column must stay null: null moved on by `begin` would pass the later null checks.
  const auto from = [begin](const auto* values) {
    return values != nullptr ? values + begin : nullptr;
  };
  ChunkInput out;
  out.rows = count;
  for (std::size_t f = 0; f < column.size(); ++f) {
    out.column[f] = from(column[f]);
    for (std::size_t k = 0; k < spread_kind_count; ++k) {
      out.spread[f][k] = from(spread[f][k]);
    }
  }
  out.refused = from(refused);
  // part(100, 50) of a chunk whose first_row is 1000 starts at 1100, so its rows keep their random
  // numbers.
  out.first_row = first_row + begin;
  out.percent_before = percent_before;
  return out;
}

namespace {

std::vector<const OutputColumn*> number_columns_of(const std::vector<OutputColumn>& columns) {
  std::vector<const OutputColumn*> numbers;
  for (const OutputColumn& column : columns) {
    if (column.is_number()) {
      numbers.push_back(&column);
    }
  }
  return numbers;
}

// 0 is also the answer when there is no such column, so the index has a meaning only with draws
// above 0.
std::size_t first_monte_carlo(const std::vector<const OutputColumn*>& numbers) {
  for (std::size_t c = 0; c < numbers.size(); ++c) {
    if (numbers[c]->quantity == OutputQuantity::monte_carlo) {
      return c;
    }
  }
  return 0;
}

}  // namespace

ChunkCalculator::ChunkCalculator(const TableLayout& layout, ChunkOptions options)
    : layout_(layout),
      options_(std::move(options)),
      columns_(output_columns(layout_, options_.models, options_.draws > 0)),
      numbers_(number_columns_of(columns_)),
      context_{layout_,      options_,        columns_,
               numbers_,     numbers_.size(), first_monte_carlo(numbers_),
               calibrations_} {
  // context_ was built while this list was still empty. The order, this model and then the
  // published ones as the options give them, is the order of the names in outside_calibration.
  calibrations_.push_back(&models::project_model_calibration());
  for (const models::RedoxModel* model : options_.models) {
    calibrations_.push_back(models::published_model_calibration(model->name));
  }
}

void ChunkCalculator::compute(const ChunkInput& in, ChunkOutput& out) {
  compute_central(in, out);
  if (options_.draws > 0) {
    draws_.run(context_, in, prepared_, out);
  }
  // Last, because the draw stage can still refuse a row, and a refused row gets no calibration
  // names.
  calibration_columns(context_, prepared_, out);
}

void ChunkCalculator::compute_central(const ChunkInput& in, ChunkOutput& out) {
  prepared_.prepare(layout_, in);
  run_library(context_, prepared_, out);
  out.zero_fraction_rows = prepared_.zero_fraction_rows();
  describe_rows(context_, in, prepared_, out);
  published_model_columns(context_, prepared_, out);
}

uncertainty::RowDraws ChunkCalculator::draw_row(const ChunkInput& in, std::size_t row,
                                                ChunkOutput& out) {
  if (row >= in.rows) {
    throw std::out_of_range("draw_row: row " + std::to_string(row) + " of a chunk of " +
                            std::to_string(in.rows));
  }
  compute_central(in, out);
  return draws_.draw_row(context_, in, prepared_, row, out);
}

std::vector<ModelErrorInterval> ChunkCalculator::model_error_intervals(const ChunkOutput& output,
                                                                       std::size_t row) const {
  return tables::model_error_intervals(context_, prepared_, output, row);
}

ChunkOutput compute_chunk(const TableLayout& layout, const ChunkInput& input,
                          const ChunkOptions& options) {
  ChunkCalculator calculator(layout, options);
  ChunkOutput output;
  calculator.compute(input, output);
  return output;
}

}  // namespace meltredox::tables
