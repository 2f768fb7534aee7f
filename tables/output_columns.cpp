/*
 * Lists the columns a table's results are written in, each with the quantity, model or statistic
 * that fills it, and words the refusal of an input header that has the name of one. output_columns
 * starts from the fixed first columns and adds those that the layout, the models and the draws
 * call for. output_name_clashes then compares the finished list with the headers, so it needs the
 * list built for the same layout, with its _calc names settled.
 */
#include "tables/output_columns.hpp"

#include <algorithm>
#include <utility>

#include "tables/output_name_index.hpp"
#include "tables/spread_columns.hpp"
#include "uncertainty/summary_columns.hpp"

namespace meltredox::tables {

namespace {

// What an output column holds, for the message that refuses an input of its name.
std::string_view holds(const OutputColumn& column) {
  switch (column.quantity) {
    case OutputQuantity::result:
      return column.result->group == "Equilibrium constants"
                 ? "an equilibrium constant of the model"
                 : "a result";
    case OutputQuantity::model_fe3_fet:
    case OutputQuantity::model_log_fo2:
    case OutputQuantity::model_delta_qfm_frost91:
      return "a published model's result";
    case OutputQuantity::monte_carlo:
    case OutputQuantity::mc_failed:
    case OutputQuantity::model_monte_carlo:
      return "a statistic of the draws";
    case OutputQuantity::solver:
    case OutputQuantity::warning:
    case OutputQuantity::error:
      return "the row's report";
    default:
      return "a result";
  }
}

// The names of the quantities that are not the library's results, in OutputQuantity order.
constexpr std::string_view quantity_keys[] = {"result",
                                              "delta_qfm_frost91",
                                              "delta_nno_frost91",
                                              "model_fe3_fet",
                                              "model_log_fo2",
                                              "model_delta_qfm_frost91",
                                              "monte_carlo",
                                              "mc_failed",
                                              "solver",
                                              "warning",
                                              "error",
                                              "outside_calibration",
                                              "fe3_fet_spread",
                                              "dfmq_spread",
                                              "model_monte_carlo"};
// Compares the count alone: a quantity put before model_monte_carlo without its key stops the
// build, but two keys in the wrong order pass. One added after it must replace it here.
static_assert(std::size(quantity_keys) ==
              static_cast<std::size_t>(OutputQuantity::model_monte_carlo) + 1);

// A table's first columns: the library's results that have a column, and the table's own
// numbers among them, each at its place.
std::vector<OutputColumn> first_columns() {
  std::vector<std::pair<int, OutputColumn>> placed;
  for (const ResultQuantity& result : result_quantities) {
    // A negative position marks a result that has no column.
    if (result.position >= 0) {
      placed.push_back({result.position, {std::string(result.column), OutputQuantity::result}});
      placed.back().second.result = &result;
    }
  }
  for (const TableNumber& number : table_numbers) {
    placed.push_back({number.position, {std::string(number.column), number.quantity}});
  }
  // The sort is not stable, so two entries with the same position would come out in an unspecified
  // order; a new column needs a position of its own.
  std::sort(placed.begin(), placed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<OutputColumn> columns;
  columns.reserve(placed.size());
  for (auto& [position, column] : placed) {
    columns.push_back(std::move(column));
  }
  return columns;
}

// Among the table's own columns: values given for every row are not written back.
bool has_input_named(const TableLayout& layout, std::string_view name) {
  const auto end = layout.headers.begin() + static_cast<std::ptrdiff_t>(layout.table_columns());
  return std::any_of(layout.headers.begin(), end, [name](const std::string& header) {
    return same_ignoring_case(header, name);
  });
}

// The names of the Monte Carlo columns: each output's, and `<output>_calc_...` for one whose
// statistics would take the name of an input's uncertainty column (logfO2_sd beside an input
// logfO2), as the recomputed result beside an input takes `_calc`.
std::vector<std::string> monte_carlo_names(const TableLayout& layout) {
  std::array<std::string, uncertainty::output_count> bases;
  for (std::size_t o = 0; o < bases.size(); ++o) {
    bases[o] = std::string(monte_carlo_bases[o]);
    for (const std::string_view suffix : statistic_suffixes) {
      const std::string name = bases[o] + std::string(suffix);
      // An input of that name that read_spread_header does not take for an uncertainty leaves the
      // output's name alone and is a clash. One match renames the whole base: logfO2_sd gives
      // logfO2_calc_mean, logfO2_calc_sd and so on. The break keeps _calc from being added twice.
      if (has_input_named(layout, name) && read_spread_header(name)) {
        bases[o] += "_calc";
        break;
      }
    }
  }
  // Taken once every base has its final text, since adding _calc may move a string's characters
  // and leave a view of them dangling.
  std::array<std::string_view, uncertainty::output_count> views;
  for (std::size_t o = 0; o < bases.size(); ++o) {
    views[o] = bases[o];
  }
  return uncertainty::summary_column_names(views);
}

}  // namespace

std::string_view OutputColumn::key() const {
  return quantity == OutputQuantity::result ? result->member
                                            : quantity_keys[static_cast<std::size_t>(quantity)];
}

// Folds A to Z only, whatever the locale, and leaves other bytes as they are. The size test comes
// first because std::equal reads as many characters of b as a has. ascii_lower in the name index
// must fold alike, or renaming and clash check would disagree.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::vector<OutputColumn> output_columns(const TableLayout& layout,
                                         std::span<const models::RedoxModel* const> models,
                                         bool monte_carlo) {
  std::vector<OutputColumn> columns = first_columns();
  // An input offset of one of these names (a Frost offset, an imposed log fO2) keeps it; the
  // result beside it is the recomputed value.
  for (OutputColumn& column : columns) {
    const OutputQuantity q = column.quantity;
    const bool recomputed_input = column.holds(&Result::log_fo2) ||
                                  q == OutputQuantity::delta_qfm_frost91 ||
                                  q == OutputQuantity::delta_nno_frost91;
    // The match ignores case but the output keeps its own spelling: an input LOGFO2 turns logfO2
    // into logfO2_calc, which no longer equals the header when clashes are looked for.
    if (recomputed_input && has_input_named(layout, column.name)) {
      column.name += "_calc";
    }
  }
  for (const models::RedoxModel* model : models) {
    const std::string name(model->name);
    // The two tests are separate: a table with both an offset and an iron state gets three columns
    // for each model, one with neither gets none.
    if (layout.has_offset()) {
      columns.push_back({"Fe3_FeT_" + name, OutputQuantity::model_fe3_fet, model});
    }
    if (layout.has_iron_state()) {
      columns.push_back({"logfO2_" + name, OutputQuantity::model_log_fo2, model});
      columns.push_back({"DQFM_Frost91_" + name, OutputQuantity::model_delta_qfm_frost91, model});
    }
  }
  if (monte_carlo) {
    const std::vector<std::string> names = monte_carlo_names(layout);
    // The last name is that of the failed draws, so the loop stops before it. The others run
    // through the statistics of one output after another: with seven statistics, k = 9 is output 9
    // / 7 = 1 and statistic 9 % 7 = 2, both counted from 0.
    for (std::size_t k = 0; k + 1 < names.size(); ++k) {
      columns.push_back({names[k], OutputQuantity::monte_carlo, nullptr,
                         static_cast<uncertainty::Output>(k / uncertainty::statistic_count),
                         static_cast<uncertainty::Statistic>(k % uncertainty::statistic_count)});
    }
    columns.push_back({names.back(), OutputQuantity::mc_failed});
  }
  columns.push_back({"solver", OutputQuantity::solver});
  columns.push_back({"warning", OutputQuantity::warning});
  columns.push_back({"error", OutputQuantity::error});
  columns.push_back({"outside_calibration", OutputQuantity::outside_calibration});
  if (!models.empty()) {
    columns.push_back({"Fe3_FeT_spread", OutputQuantity::fe3_fet_spread});
    columns.push_back({"DFMQ_spread", OutputQuantity::dfmq_spread});
  }
  // The published models' error bars, after every column earlier versions wrote.
  if (monte_carlo) {
    for (const models::RedoxModel* model : models) {
      const std::string name(model->name);
      for (const auto& [base, output] : {std::pair{"Fe3_FeT_", uncertainty::Output::fe3_fet},
                                         std::pair{"logfO2_", uncertainty::Output::log_fo2}}) {
        // The same conditions as for the model's value columns above, so the statistics appear
        // only where the value they describe does.
        if (output == uncertainty::Output::fe3_fet ? !layout.has_offset()
                                                   : !layout.has_iron_state()) {
          continue;
        }
        for (std::size_t k = 0; k < uncertainty::statistic_count; ++k) {
          // The cast needs statistic_suffixes to be in Statistic order. These names never take
          // _calc, so an input with one of them is a clash.
          columns.push_back({base + name + std::string(uncertainty::statistic_suffixes[k]),
                             OutputQuantity::model_monte_carlo, model, output,
                             static_cast<uncertainty::Statistic>(k)});
        }
      }
    }
  }
  return columns;
}

std::string output_name_refusal(const TableLayout& layout, std::size_t column,
                                const OutputColumn& output, std::string_view advice) {
  return column_label(layout, column) + " has the name of an output column (" +
         std::string(holds(output)) + "): " +
         (advice.empty() ? "rename or drop it (a results file read again? drop its result columns)"
                         : std::string(advice));
}

// Stops at the first text, so the spreads and the models' statistics after it are not counted. A
// list without texts gives its full length, an empty one 0.
std::size_t numbers_before_texts(std::span<const OutputColumn> columns) {
  std::size_t count = 0;
  while (count < columns.size() && columns[count].is_number()) {
    ++count;
  }
  return count;
}

std::vector<std::string> output_name_clashes(const TableLayout& layout,
                                             const std::vector<OutputColumn>& columns) {
  std::vector<std::string> clashes;
  const OutputNameIndex outputs(columns);
  // Headers past the table's own columns are not written back, so they cannot clash. Each clashing
  // header adds its own message.
  for (std::size_t c = 0; c < layout.table_columns(); ++c) {
    if (const OutputColumn* column = outputs.find(layout.headers[c])) {
      clashes.push_back(output_name_refusal(layout, c, *column));
    }
  }
  return clashes;
}

}  // namespace meltredox::tables
