#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tables/table_layout.hpp"

namespace meltredox::tables {

// A cell of a column the engine reads (a quantity or its uncertainty) as every front end reads
// it: a number, NaN when empty, or false with the reason that refuses its row
// (`column 3 (SiO2): "abc" is not a number`). `decimal_comma`: a comma is the decimal point.
bool read_cell(const TableLayout& layout, std::size_t column, std::string_view cell,
               bool decimal_comma, double& value, std::string& reason);

// Why a row with `cells` cells under a header of `header_cells` is refused.
std::string width_refusal(std::size_t cells, std::size_t header_cells);

}  // namespace meltredox::tables
