#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "meltredox/meltredox.hpp"
#include "models/redox_models.hpp"
#include "tables/field.hpp"
#include "tables/output_columns.hpp"
#include "tables/table_layout.hpp"

namespace meltredox::tables {

// A run of rows of a table as columns of doubles in the table's own units (°C, MPa, ... as the
// layout found them), NaN for an empty cell: what a CSV reader parses or numpy holds.
struct ChunkInput {
  std::size_t rows = 0;
  std::array<const double*, field_count> column{};  // by Field; null: no such column
  // Rows the caller has already refused (a cell that is not a number): not computed, no error
  // text here (the caller has its own). Null: none.
  const std::uint8_t* refused = nullptr;

  void set(Field field, const double* values) { column[index(field)] = values; }
};

struct ChunkOptions {
  unsigned threads = 1;                           // for the model's column call; 0: every core
  std::vector<const models::RedoxModel*> models;  // published models set beside it
};

// The results of a chunk: one column of doubles per number column of `columns` (NaN where the
// row has no such value), and per row the status and the texts of the solver, warning and error
// columns.
struct ChunkOutput {
  std::size_t rows = 0;
  std::vector<std::vector<double>> numbers;  // [number column][row], in the order of `columns`
  std::vector<Status> status;
  std::vector<std::string> warning;  // "" when the row is not doubtful
  std::vector<std::string> error;    // "" for a computed row

  // "converged", "step_limit", "vanishing_derivative" for a computed row; "" otherwise.
  std::string_view solver(std::size_t row) const {
    return has_results(status[row]) ? to_string(status[row]) : std::string_view{};
  }
  bool failed(std::size_t row) const { return !has_results(status[row]); }
};

// Computes chunks of one table: converts units, checks each row, calls the library's column
// call and the published models, and says in words what is wrong with a row or doubtful about
// it. Holds its scratch columns between chunks; one per thread.
class ChunkCalculator {
 public:
  ChunkCalculator(const TableLayout& layout, ChunkOptions options);

  const TableLayout& layout() const { return layout_; }
  // Every output column, texts included; `ChunkOutput::numbers` follows its number columns.
  const std::vector<OutputColumn>& columns() const { return columns_; }
  std::size_t number_columns() const { return number_columns_; }

  void compute(const ChunkInput& input, ChunkOutput& output);

 private:
  void prepare(const ChunkInput& input);
  void describe_rows(const ChunkInput& input, ChunkOutput& output);
  void model_columns(const ChunkInput& input, ChunkOutput& output);

  TableLayout layout_;
  ChunkOptions options_;
  std::vector<OutputColumn> columns_;
  std::size_t number_columns_ = 0;

  // Scratch, chunk-sized.
  std::array<std::vector<double>, field_count> converted_;
  std::vector<double> offset_;
  std::vector<Buffer> buffers_;
  std::vector<Quantity> problem_quantity_;
  std::vector<ProblemKind> problem_kind_;
  std::vector<std::int32_t> steps_;
  InputColumns input_;
};

// One chunk on its own, for callers with the whole table at once (the Python module).
ChunkOutput compute_chunk(const TableLayout& layout, const ChunkInput& input,
                          const ChunkOptions& options);

}  // namespace meltredox::tables
