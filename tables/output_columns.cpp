#include "tables/output_columns.hpp"

#include <algorithm>
#include <utility>

#include "tables/output_name_index.hpp"
#include "uncertainty/summary_columns.hpp"

namespace meltredox::tables {

namespace {

// What an output column holds, for the message that refuses an input of its name.
std::string_view holds(OutputQuantity quantity) {
  switch (quantity) {
    case OutputQuantity::k18:
    case OutputQuantity::k19:
    case OutputQuantity::k20:
    case OutputQuantity::k21:
      return "an equilibrium constant of the model";
    case OutputQuantity::model_fe3_fet:
    case OutputQuantity::model_log_fo2:
    case OutputQuantity::model_delta_qfm_frost91:
      return "a published model's result";
    case OutputQuantity::monte_carlo:
    case OutputQuantity::mc_failed:
      return "a statistic of the draws";
    case OutputQuantity::solver:
    case OutputQuantity::warning:
    case OutputQuantity::error:
      return "the row's report";
    default:
      return "a result";
  }
}

// Among the table's own columns: values given for every row are not written back.
bool has_input_named(const TableLayout& layout, std::string_view name) {
  const auto end = layout.headers.begin() + static_cast<std::ptrdiff_t>(layout.table_columns());
  return std::any_of(layout.headers.begin(), end, [name](const std::string& header) {
    return same_ignoring_case(header, name);
  });
}

}  // namespace

bool same_ignoring_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::vector<OutputColumn> output_columns(const TableLayout& layout,
                                         std::span<const models::RedoxModel* const> models,
                                         bool monte_carlo) {
  std::vector<OutputColumn> columns = {
      {"Fe2O3_calc", OutputQuantity::fe2o3_wt},
      {"FeO_calc", OutputQuantity::feo_wt},
      {"Fe3_FeT_calc", OutputQuantity::fe3_fet},
      {"DNNO_calc", OutputQuantity::delta_nno},
      {"DFMQ_calc", OutputQuantity::delta_fmq},
      {"logfO2", OutputQuantity::log_fo2},
      {"DQFM_Frost91", OutputQuantity::delta_qfm_frost91},
      {"DNNO_Frost91", OutputQuantity::delta_nno_frost91},
      {"k_pol", OutputQuantity::k_pol},
      {"O_bridging", OutputQuantity::o_bridging},
      {"O_nonbridging", OutputQuantity::o_non_bridging},
      {"O_free", OutputQuantity::o_free},
      {"OH", OutputQuantity::hydroxyl},
      {"structural_term", OutputQuantity::structural_term},
      {"K18", OutputQuantity::k18},
      {"K19", OutputQuantity::k19},
      {"K20", OutputQuantity::k20},
      {"K21", OutputQuantity::k21},
  };
  // An input offset of one of these names (a Frost offset, an imposed log fO2) keeps it; the
  // result beside it is the recomputed value.
  for (OutputColumn& column : columns) {
    const OutputQuantity q = column.quantity;
    const bool recomputed_input = q == OutputQuantity::log_fo2 ||
                                  q == OutputQuantity::delta_qfm_frost91 ||
                                  q == OutputQuantity::delta_nno_frost91;
    if (recomputed_input && has_input_named(layout, column.name)) {
      column.name += "_calc";
    }
  }
  for (const models::RedoxModel* model : models) {
    const std::string name(model->name);
    if (layout.has_offset()) {
      columns.push_back({"Fe3_FeT_" + name, OutputQuantity::model_fe3_fet, model});
    }
    if (layout.has_iron_state()) {
      columns.push_back({"logfO2_" + name, OutputQuantity::model_log_fo2, model});
      columns.push_back({"DQFM_Frost91_" + name, OutputQuantity::model_delta_qfm_frost91, model});
    }
  }
  if (monte_carlo) {
    const std::vector<std::string> names = uncertainty::summary_column_names(monte_carlo_bases);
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
  return columns;
}

std::string output_name_refusal(const TableLayout& layout, std::size_t column,
                                const OutputColumn& output, std::string_view advice) {
  return column_label(layout, column) + " has the name of an output column (" +
         std::string(holds(output.quantity)) + "): " +
         (advice.empty() ? "rename or drop it (a results file read again? drop its result columns)"
                         : std::string(advice));
}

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
  for (std::size_t c = 0; c < layout.table_columns(); ++c) {
    if (const OutputColumn* column = outputs.find(layout.headers[c])) {
      clashes.push_back(output_name_refusal(layout, c, *column));
    }
  }
  return clashes;
}

}  // namespace meltredox::tables
