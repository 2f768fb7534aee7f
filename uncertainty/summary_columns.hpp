#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "uncertainty/monte_carlo.hpp"

namespace meltredox::uncertainty {

// What a table appends to an output column's name for each statistic, in Statistic order.
inline constexpr std::array<std::string_view, statistic_count> statistic_suffixes = {
    "_mean", "_sd", "_p2.5", "_p16", "_p50", "_p84", "_p97.5"};

// The column of the number of failed draws.
inline constexpr std::string_view failed_draws_column = "mc_failed";

// The names of the Monte Carlo columns of a table whose output columns (in Output order) are
// called `base_names`: for each output its seven statistics (Fe2O3_calc_mean, ...,
// Fe2O3_calc_p97.5), then failed_draws_column; 43 names, in the order of summary_cells().
std::vector<std::string> summary_column_names(
    const std::array<std::string_view, output_count>& base_names);

// The 43 numbers of a summary in the order of summary_column_names(): the statistics (NaN where
// there is none), then the failed draws (NaN unless the row was analysed).
std::array<double, output_count * statistic_count + 1> summary_cells(const RowSummary& summary);

}  // namespace meltredox::uncertainty
