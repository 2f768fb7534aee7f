#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "meltredox/quantity_table.hpp"
#include "models/redox_models.hpp"
#include "tables/table_layout.hpp"
#include "uncertainty/monte_carlo.hpp"
#include "uncertainty/summary_columns.hpp"

namespace meltredox::tables {

// What an output column holds. The numbers come first, then the four texts; the columns added
// since come after those, so that every earlier column keeps its place.
enum class OutputQuantity : std::uint8_t {
  result,                   // a number of the library's result (OutputColumn::result)
  delta_qfm_frost91,        // DQFM_Frost91: log fO2 against Frost's (1991) QFM
  delta_nno_frost91,        // DNNO_Frost91
  model_fe3_fet,            // Fe3_FeT_<model>: at the row's log fO2 (rows with an offset)
  model_log_fo2,            // logfO2_<model>: of the row's iron state (the other rows)
  model_delta_qfm_frost91,  // DQFM_Frost91_<model>
  monte_carlo,              // <output>_mean, ..._p97.5: a statistic of the row's draws
  mc_failed,                // the number of the row's draws that gave no result
  solver,                   // text: how the calculation ended, empty for a refused row
  warning,                  // text: why a computed row is doubtful, or empty
  error,                    // text: why the row was not computed, or empty
  outside_calibration,      // text: the models whose calibration the row lies outside, or empty
  fe3_fet_spread,     // Fe3_FeT_spread: max − min of the models' Fe3+/ΣFe (rows with an offset)
  dfmq_spread,        // DFMQ_spread: max − min of the models' log fO2 (the other rows)
  model_monte_carlo,  // Fe3_FeT_<model>_mean, logfO2_<model>_p16, ...: a published model's draws
};

// A number a table computes beside the library's own, among a table's first columns.
struct TableNumber {
  OutputQuantity quantity;
  std::string_view key;  // as bindings name it, beside the library's member names
  std::string_view column;
  int position;  // among the first columns, with those of the library's results
  std::string_view group;
  std::string_view label;
  std::string_view unit;
  std::string_view meaning;
};

// The offsets of the row's log fO2 from Frost's (1991) buffers, as the Python tools report them.
inline constexpr std::array<TableNumber, 2> table_numbers = {{
    {OutputQuantity::delta_qfm_frost91, "delta_qfm_frost91", "DQFM_Frost91", 6, "Oxygen fugacity",
     "ΔQFM (Frost 1991)", "log units", "log10 fO2 above Frost's (1991) QFM"},
    {OutputQuantity::delta_nno_frost91, "delta_nno_frost91", "DNNO_Frost91", 7, "Oxygen fugacity",
     "ΔNNO (Frost 1991)", "log units", "log10 fO2 above Frost's (1991) NNO"},
}};

struct OutputColumn {
  std::string name;
  OutputQuantity quantity;
  const models::RedoxModel* model = nullptr;  // for the three model quantities
  // For a monte_carlo column: the output and the statistic of its draws (a model_monte_carlo
  // column: Output::fe3_fet or Output::log_fo2 of its model).
  uncertainty::Output mc_output = uncertainty::Output::fe3_fet;
  uncertainty::Statistic mc_statistic = uncertainty::Statistic::mean;
  const ResultQuantity* result = nullptr;  // for OutputQuantity::result

  bool is_number() const {
    return quantity < OutputQuantity::solver || quantity > OutputQuantity::outside_calibration;
  }
  // Whether it is the library's result number `value` (&Result::log_fo2, say).
  bool holds(double Result::*value) const {
    return quantity == OutputQuantity::result && result->value == value;
  }
  // What it holds, as the bindings name it: the library's member name of a result ("fe3_fet"),
  // otherwise the quantity's ("delta_qfm_frost91", "model_fe3_fet", "solver", ...).
  std::string_view key() const;
};

// The columns a table's results have, in order, after its own columns: the library's numbers
// that have a column, each at its place (MELTREDOX_RESULT_NUMBERS: Fe2O3_calc, FeO_calc, ...,
// K21), with the table's own DQFM_Frost91 and DNNO_Frost91 among them (each of logfO2 and these
// two `<name>_calc` when an input column has its name, as an input offset may); for each model,
// in the order given, Fe3_FeT_<name> when the table has an offset column and logfO2_<name>,
// DQFM_Frost91_<name> when it has an iron state; with `monte_carlo`, for each of Fe3_FeT_calc,
// Fe2O3_calc, FeO_calc, DNNO_calc, DFMQ_calc and logfO2 the statistics of its draws (X_mean,
// X_sd, X_p2.5, X_p16, X_p50, X_p84, X_p97.5), then mc_failed; then solver, warning, error; then
// outside_calibration and, with models, Fe3_FeT_spread and DFMQ_spread; last, with models and
// `monte_carlo`, for each model the statistics of its draws: Fe3_FeT_<name>_mean ... when the
// table has an offset column, logfO2_<name>_mean ... when it has an iron state.
std::vector<OutputColumn> output_columns(const TableLayout& layout,
                                         std::span<const models::RedoxModel* const> models = {},
                                         bool monte_carlo = false);

// How many number columns come before the texts (solver, warning, error, outside_calibration);
// the others come after them.
std::size_t numbers_before_texts(std::span<const OutputColumn> columns);

// The names of the outputs whose draws are summarised, in uncertainty::Output order: their
// columns' names.
inline constexpr std::array<std::string_view, uncertainty::output_count> monte_carlo_bases = [] {
  std::array<std::string_view, uncertainty::output_count> names{};
  for (std::size_t o = 0; o < uncertainty::output_count; ++o) {
    for (const ResultQuantity& result : result_quantities) {
      if (result.value == uncertainty::output_values[o]) {
        names[o] = result.column;
      }
    }
  }
  return names;
}();

// What a Monte Carlo column's name adds to its output's ("_mean", ..., "_p97.5"), and the column
// of the failed draws.
using uncertainty::failed_draws_column;
using uncertainty::statistic_suffixes;

// Input headers that are also the name of an output column (ignoring case), as the reasons
// that refuse the table: the output would have two columns of that name. (An input that gives
// what an output recomputes, DQFM_Frost91, DNNO_Frost91 or logfO2, renames that output
// `<name>_calc` instead: see output_columns.)
std::vector<std::string> output_name_clashes(const TableLayout& layout,
                                             const std::vector<OutputColumn>& columns);

// The reason for one such column, with `advice` (by default: rename or drop it).
std::string output_name_refusal(const TableLayout& layout, std::size_t column,
                                const OutputColumn& output, std::string_view advice = {});

bool same_ignoring_case(std::string_view a, std::string_view b);

}  // namespace meltredox::tables
