/*
 * Builds the names and the values of a table's Monte Carlo columns. Both functions walk outputs
 * outside and statistics inside and put the failed draws last; position alone ties a name to its
 * value, so a change of order in one must be made in the other.
 */
#include "uncertainty/summary_columns.hpp"

#include <limits>

namespace meltredox::uncertainty {

std::vector<std::string> summary_column_names(
    const std::array<std::string_view, output_count>& base_names) {
  std::vector<std::string> names;
  names.reserve(output_count * statistic_count + 1);
  for (const std::string_view base : base_names) {
    for (const std::string_view suffix : statistic_suffixes) {
      names.push_back(std::string(base) + std::string(suffix));
    }
  }
  names.emplace_back(failed_draws_column);
  return names;
}

std::array<double, output_count * statistic_count + 1> summary_cells(const RowSummary& summary) {
  std::array<double, output_count * statistic_count + 1> cells{};
  std::size_t i = 0;
  for (const auto& statistics : summary.statistics) {
    for (const double value : statistics) {
      cells[i++] = value;
    }
  }
  // The loops leave i at the last cell. NaN keeps a row that was not analysed apart from one
  // analysed with 0 failed draws.
  cells[i] = summary.outcome == RowOutcome::analysed ? static_cast<double>(summary.failed)
                                                     : std::numeric_limits<double>::quiet_NaN();
  return cells;
}

}  // namespace meltredox::uncertainty
