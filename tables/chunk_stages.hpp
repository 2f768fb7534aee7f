#pragma once

// The stages of a chunk's calculation, in the order they run over a prepared chunk: the
// library's column call, the rows' reports in words, the published models, the Monte Carlo
// draws, and the calibration flags with the models' spread. Each reads what the ones before it
// wrote into the chunk's output and keeps its own scratch from chunk to chunk.

#include <cstddef>
#include <string>
#include <vector>

#include "models/calibration.hpp"
#include "models/model_error.hpp"
#include "tables/output_columns.hpp"
#include "tables/prepared_chunk.hpp"
#include "uncertainty/uncertainty.hpp"

namespace meltredox::tables {

struct ChunkInput;
struct ChunkOptions;
struct ChunkOutput;

// What every stage of one table's chunks reads.
struct ChunkContext {
  const TableLayout& layout;
  const ChunkOptions& options;
  const std::vector<OutputColumn>& columns;
  // The number columns of `columns`, in order: number column c of a ChunkOutput holds *numbers[c].
  const std::vector<const OutputColumn*>& numbers;
  std::size_t number_columns;
  std::size_t first_monte_carlo_column;
  // The calibrations of the models computed: this model's first, then the options' models'.
  const std::vector<const models::Calibration*>& calibrations;

  // The number column of a result of the library's (&Result::log_fo2), or null.
  double* result_column(ChunkOutput& output, double Result::*value) const;
  const double* result_column(const ChunkOutput& output, double Result::*value) const;
  // The number column of a published model's result of `quantity`, or null.
  const double* model_column(const ChunkOutput& output, const models::RedoxModel* model,
                             OutputQuantity quantity) const;
};

// Every row through the library's column call: its status, problem and numbers.
void run_library(const ChunkContext& context, PreparedChunk& chunk, ChunkOutput& output);

// Each row's error (why it was not computed) or warnings (why its results are doubtful).
void describe_rows(const ChunkContext& context, const ChunkInput& input, const PreparedChunk& chunk,
                   ChunkOutput& output);

// The offsets from Frost's (1991) buffers and the published models' columns.
void published_model_columns(const ChunkContext& context, const PreparedChunk& chunk,
                             ChunkOutput& output);

// The Monte Carlo draws of each row and their statistics.
class DrawStage {
 public:
  void run(const ChunkContext& context, const ChunkInput& input, const PreparedChunk& chunk,
           ChunkOutput& output);
  // The draws of one row, refused (empty, the reason in the output) as run() would refuse it.
  uncertainty::RowDraws draw_row(const ChunkContext& context, const ChunkInput& input,
                                 const PreparedChunk& chunk, std::size_t row, ChunkOutput& output);

 private:
  // The uncertainties in the library's units, and the rows to draw: those with a result.
  const InputColumns& prepare(const ChunkContext& context, const ChunkInput& input,
                              const PreparedChunk& chunk, const ChunkOutput& output);
  void refuse_spread(const ChunkContext& context, const ChunkInput& input,
                     const PreparedChunk& chunk, std::size_t row,
                     const uncertainty::RowSummary& summary, ChunkOutput& output) const;
  // The domain of each model's own error in each row (with the model error on), and a warning
  // for a row whose domain has too few experiments; the models' part of the draws.
  const uncertainty::ModelDraws& model_draws(const ChunkContext& context,
                                             const PreparedChunk& chunk, ChunkOutput& output);

  std::array<std::array<std::vector<double>, 2>, field_count> spread_values_;
  std::array<std::vector<double>, 2> offset_spread_;
  std::vector<double> drawn_temperature_;
  uncertainty::SpreadColumns spreads_;
  InputColumns drawn_input_;
  std::vector<uncertainty::RowSummary> summaries_;
  std::vector<const models::ModelErrorDomain*> own_error_;
  std::array<std::vector<const models::ModelErrorDomain*>, models::published_model_count>
      model_error_;
  uncertainty::ModelDraws model_draws_;
};

// outside_calibration, and the spread of the models' results, once the rows' results are final.
void calibration_columns(const ChunkContext& context, const PreparedChunk& chunk,
                         ChunkOutput& output);

// A row refused by a stage: its reason, no warning, and no number.
void refuse_row(const ChunkContext& context, std::size_t row, std::string reason,
                ChunkOutput& output);

}  // namespace meltredox::tables
