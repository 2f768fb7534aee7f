#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/column_layout.hpp"
#include "redox/melt_input.hpp"
#include "redox/redox_state.hpp"

namespace meltredox::batch {

enum class Calculation {
  iron_split_nno,  // Fe2O3 and FeO from FeOT at DNNO, as console mode 1
  iron_split_fmq,  // the same at DFMQ, as mode 2
  fugacity,        // DNNO and DFMQ from Fe2O3 and FeO, as mode 3
};

struct RowRequest {
  MeltInput melt;
  Calculation calculation = Calculation::fugacity;
};

struct RowError {
  std::size_t column = 0;  // from 1; 0 when the row as a whole is at fault
  std::string reason;
};

// Reads one data row into the melt and the calculation its cells ask for. Empty oxide cells
// are 0; T_C is converted with + 273.15 and P_bar with / 1000. The row is refused where the
// console's dialogue would refuse the same values (a pressure above 0 and below 0.001 kbar,
// and, for the fugacity, a zero Fe2O3 or FeO).
std::optional<RowError> read_row(const ColumnLayout& layout,
                                 const std::vector<std::string_view>& cells, RowRequest& request);

// Runs the library calculation that the row asked for.
RedoxState compute(const RowRequest& request);

// Input text made safe for a message: control characters shown as '?', long text cut short.
std::string printable(std::string_view text);
std::string quote_cell(std::string_view cell);  // the same in double quotes

}  // namespace meltredox::batch
