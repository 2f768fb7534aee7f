// The library's column call over a prepared chunk, writing straight into the chunk's columns.

#include <algorithm>
#include <limits>

#include "tables/chunk.hpp"

namespace meltredox::tables {

// Null when no number column holds this value.
double* ChunkContext::result_column(ChunkOutput& output, double Result::*value) const {
  for (std::size_t c = 0; c < number_columns; ++c) {
    if (numbers[c]->holds(value)) {
      return output.column(c);
    }
  }
  return nullptr;
}

const double* ChunkContext::result_column(const ChunkOutput& output, double Result::*value) const {
  // The other overload changes nothing in the output, and its pointer goes back as const.
  return result_column(const_cast<ChunkOutput&>(output), value);
}

const double* ChunkContext::model_column(const ChunkOutput& output, const models::RedoxModel* model,
                                         OutputQuantity quantity) const {
  for (std::size_t c = 0; c < number_columns; ++c) {
    // Published models share the same quantities, so the model must match too.
    if (numbers[c]->quantity == quantity && numbers[c]->model == model) {
      return output.column(c);
    }
  }
  return nullptr;
}

// Sizes the arrays first and takes pointers into them afterwards: a later resize could move the
// storage under `results`. With `into` set, the caller's arrays are used and must have room for
// this chunk's n rows.
void run_library(const ChunkContext& context, PreparedChunk& chunk, ChunkOutput& out) {
  const std::size_t n = chunk.rows();
  out.rows = n;
  if (out.into.empty()) {
    out.numbers.resize(context.number_columns);
    for (std::vector<double>& column : out.numbers) {
      column.resize(n);
    }
  }
  out.status.resize(n);
  out.warning.resize(n);
  out.error.resize(n);
  chunk.problem_quantity.resize(n);
  chunk.problem_kind.resize(n);
  chunk.newton_steps.resize(n);

  ResultColumns results;
  results.status = out.status.data();
  results.problem_quantity = chunk.problem_quantity.data();
  results.problem_kind = chunk.problem_kind.data();
  results.newton_steps = chunk.newton_steps.data();
  for (std::size_t c = 0; c < context.number_columns; ++c) {
    double* column = out.column(c);
    if (const ResultQuantity* result = context.numbers[c]->result) {
      results.*result->values = column;
    } else {
      // Not the library's: NaN where the stages after it give nothing. The library writes
      // every row of its own, NaN where a row has no result.
      std::fill(column, column + n, std::numeric_limits<double>::quiet_NaN());
    }
  }
  calculate_columns(chunk.input(), results, context.options.threads);
}

// Turns a row that may already be computed into a refused one. The new status makes failed() true
// for the stages that follow, and with the warning and the numbers cleared the reason is all the
// row still says.
void refuse_row(const ChunkContext& context, std::size_t row, std::string reason,
                ChunkOutput& out) {
  out.status[row] = Status::invalid_input;
  out.error[row] = std::move(reason);
  out.warning[row].clear();
  for (std::size_t c = 0; c < context.number_columns; ++c) {
    out.column(c)[row] = std::numeric_limits<double>::quiet_NaN();
  }
}

}  // namespace meltredox::tables
