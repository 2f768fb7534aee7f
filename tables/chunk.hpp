#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "meltredox/meltredox.hpp"
#include "models/calibration.hpp"
#include "models/redox_models.hpp"
#include "tables/chunk_stages.hpp"
#include "tables/model_errors.hpp"
#include "tables/output_columns.hpp"
#include "tables/quantities.hpp"
#include "tables/spread_columns.hpp"
#include "tables/table_layout.hpp"
#include "uncertainty/uncertainty.hpp"

namespace meltredox::tables {

// A run of rows of a table as columns of doubles in the table's own units (°C, MPa, ... as the
// layout found them), NaN for an empty cell: what a CSV reader parses or numpy holds.
struct ChunkInput {
  std::size_t rows = 0;
  std::array<const double*, field_count> column{};  // by Field; null: no such column
  // Rows the caller has already refused (a cell that is not a number): not computed, no error
  // text here (the caller has its own). Null: none.
  const std::uint8_t* refused = nullptr;
  // The uncertainty columns in their own units (TableLayout::spread_of), by field and kind;
  // read only when the options ask for draws. Null: none.
  std::array<std::array<const double*, spread_kind_count>, field_count> spread{};
  // The number in the whole table of the chunk's first row, its data rows counted from 0: it
  // chooses the rows' random numbers, so that they do not depend on the chunking.
  std::uint64_t first_row = 0;
  // The first Fe3+/ΣFe percentage (a value above 1, at most 100) of the table's rows before
  // this chunk's, or NaN: a Fe3+/ΣFe below 1 after it is refused as a percentage too.
  double percent_before = std::numeric_limits<double>::quiet_NaN();

  void set(Field field, const double* values) { column[index(field)] = values; }
  // Rows [begin, begin + count) of these as a chunk of their own, numbered as in the whole table.
  ChunkInput part(std::size_t begin, std::size_t count) const;
  void set_spread(Field field, SpreadKind kind, const double* values) {
    spread[index(field)][index(kind)] = values;
  }
};

struct ChunkOptions {
  unsigned threads = 1;                           // for the model's column call; 0: every core
  std::vector<const models::RedoxModel*> models;  // published models set beside it
  // Monte Carlo draws per row of the analytical uncertainties (0: none, no columns for them),
  // and the seed of their random numbers.
  std::uint32_t draws = 0;
  std::uint64_t seed = uncertainty::default_seed;
  // Whether the draws add each model's own error, measured on the experiments, to the
  // analytical uncertainties.
  bool model_error = false;
};

// The results of a chunk: one column of doubles per number column of `columns` (NaN where the
// row has no such value), and per row the status and the texts of the solver, warning, error and
// outside_calibration columns.
struct ChunkOutput {
  std::size_t rows = 0;
  std::vector<std::vector<double>> numbers;  // [number column][row], in the order of `columns`
  // Set by the caller (one pointer per number column), the numbers go to the caller's arrays
  // instead, at this chunk's place, and `numbers` stays empty: a whole-table run then writes
  // each number once.
  std::vector<double*> into;
  std::vector<Status> status;
  std::vector<std::string> warning;  // "" when the row is not doubtful
  std::vector<std::string> error;    // "" for a computed row
  // "Moretti2005;KC91": the models computed whose calibration the row lies outside; "" when it
  // lies inside them all, and for a row not computed.
  std::vector<std::string> outside_calibration;
  // The rows whose Fe3+/ΣFe cell holds exactly 0, which is read as not given: the Python tools
  // write 0 where a table has no value. A table says once how many there were.
  std::size_t zero_fraction_rows = 0;
  // The Fe3+/ΣFe column judged whole, not cell by cell: its first percentage among these rows
  // (not refused by the caller), or NaN; and the rows computed from a Fe3+/ΣFe below 1 with no
  // percentage before them here (nor in percent_before), which a percentage in an earlier chunk
  // makes percentages too (see fraction_percent_refusal).
  double first_percent = std::numeric_limits<double>::quiet_NaN();
  std::size_t first_percent_row = 0;
  struct FractionRow {
    std::size_t row;
    double fraction;
    bool warned;  // with a warning (which a refusal takes away)
  };
  std::vector<FractionRow> fraction_rows;

  // "converged", "step_limit", "vanishing_derivative" for a computed row; "" otherwise.
  std::string_view solver(std::size_t row) const {
    return has_results(status[row]) ? to_string(status[row]) : std::string_view{};
  }
  bool failed(std::size_t row) const { return !has_results(status[row]); }

  double* column(std::size_t c) { return into.empty() ? numbers[c].data() : into[c]; }
  const double* column(std::size_t c) const { return into.empty() ? numbers[c].data() : into[c]; }
};

// Computes chunks of one table: prepares each chunk once (units, offsets, each row's kind, iron
// and melt), then runs the stages of chunk_stages.hpp over it: the library's column call, the
// rows' reports in words, the published models, the Monte Carlo draws and the calibration
// flags. Keeps its scratch between chunks; one per thread.
class ChunkCalculator {
 public:
  ChunkCalculator(const TableLayout& layout, ChunkOptions options);
  ChunkCalculator(const ChunkCalculator&) = delete;
  ChunkCalculator& operator=(const ChunkCalculator&) = delete;

  const TableLayout& layout() const { return layout_; }
  const ChunkOptions& options() const { return options_; }
  // Every output column, texts included; `ChunkOutput::numbers` follows its number columns.
  const std::vector<OutputColumn>& columns() const { return columns_; }
  std::size_t number_columns() const { return context_.number_columns; }

  void compute(const ChunkInput& input, ChunkOutput& output);

  // The Monte Carlo draws of row `row` of a chunk (options.draws of them; at least 1): each
  // input's drawn values in the library's units, each draw's status and outputs. Empty, with
  // the row's reason in `output.error[row]`, when the row is refused; `output` is the chunk
  // computed as compute() computes it.
  uncertainty::RowDraws draw_row(const ChunkInput& input, std::size_t row, ChunkOutput& output);

  // The intervals each model's own error alone gives row `row` of the chunk last computed into
  // `output` (tables/model_errors.hpp): this model's first, then each published model's; empty
  // for a row without a result.
  std::vector<ModelErrorInterval> model_error_intervals(const ChunkOutput& output,
                                                        std::size_t row) const;

 private:
  // Everything but the Monte Carlo columns and the calibration flags.
  void compute_central(const ChunkInput& input, ChunkOutput& output);

  TableLayout layout_;
  ChunkOptions options_;
  std::vector<OutputColumn> columns_;
  std::vector<const OutputColumn*> numbers_;
  std::vector<const models::Calibration*> calibrations_;
  ChunkContext context_;
  PreparedChunk prepared_;
  DrawStage draws_;
};

// What a table says once about its rows with a Fe3+/ΣFe of 0 ("3 rows have ..."); `rows` > 0.
std::string zero_fraction_notice(std::uint64_t rows);

// A Fe3+/ΣFe column is judged whole: in a column of 36, 41 and 0.8, the 0.8 is a percentage too.
// Once a row has a percentage (above 1, at most 100, itself refused as one), a row after it
// computed from a Fe3+/ΣFe below 1 is refused with this reason (after its column's label).
std::string fraction_percent_refusal(double fraction, double first_percent);
// What a table says once of its rows before the first percentage that were computed from a
// Fe3+/ΣFe below 1, taken as fractions: `column` is the column's label, `first` where the
// percentage is ("line 5"), `rows` the places of those `count` rows ("lines 2 and 3").
std::string fraction_percent_notice(std::string_view column, double first_percent,
                                    std::string_view first, std::string_view rows,
                                    std::uint64_t count);
// "line 2", "lines 2 and 3", "lines 2, 3 and 4", "lines 2, 3, 4 and 7 more": `shown` of them
// named, of `count`.
std::string line_list(const std::vector<std::uint64_t>& shown, std::uint64_t count);

// One chunk on its own, for callers with the whole table at once (the Python module).
ChunkOutput compute_chunk(const TableLayout& layout, const ChunkInput& input,
                          const ChunkOptions& options);

}  // namespace meltredox::tables
