#include "tables/output_columns.hpp"

#include <algorithm>
#include <utility>

namespace meltredox::tables {

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::vector<OutputColumn> output_columns(const TableLayout& layout,
                                         std::span<const models::RedoxModel* const> models) {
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
  columns.push_back({"solver", OutputQuantity::solver});
  columns.push_back({"warning", OutputQuantity::warning});
  columns.push_back({"error", OutputQuantity::error});
  return columns;
}

std::vector<std::string> output_name_clashes(const TableLayout& layout,
                                             const std::vector<OutputColumn>& columns) {
  std::vector<std::string> clashes;
  for (std::size_t c = 0; c < layout.headers.size(); ++c) {
    for (const OutputColumn& column : columns) {
      if (same_ignoring_case(layout.headers[c], column.name)) {
        clashes.push_back(column_label(layout, c) + " has the name of an output column: the " +
                          "output has two columns " + column.name);
      }
    }
  }
  return clashes;
}

}  // namespace meltredox::tables
