#pragma once

#include <array>
#include <string_view>

#include "batch/csv_writer.hpp"
#include "redox/redox_state.hpp"

namespace meltredox::batch {

// The computed columns, written after the input's own columns, in this order; `error` is last.
inline constexpr std::array<std::string_view, 17> result_columns = {
    "Fe2O3_calc", "FeO_calc",   "Fe3_FeT",       "DNNO_calc", "DFMQ_calc", "logfO2",
    "k_pol",      "O_bridging", "O_nonbridging", "O_free",    "OH",        "structural_term",
    "K18",        "K19",        "K20",           "K21",       "solver",
};
inline constexpr std::string_view error_column = "error";

// The computed cells of one row, in the order of `result_columns`.
void write_results(CsvWriter& writer, const RedoxState& state);

// As many empty cells, for a row that could not be computed.
void write_empty_results(CsvWriter& writer);

}  // namespace meltredox::batch
