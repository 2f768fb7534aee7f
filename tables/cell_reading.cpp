/*
 * Turns the text of one cell into a double, or into the wording that refuses its row, and words
 * the refusal of a row whose cell count differs from its header's.
 */
#include "tables/cell_reading.hpp"

#include <limits>

#include "tables/number_cell.hpp"
#include "tables/printable.hpp"

namespace meltredox::tables {

bool read_cell(const TableLayout& layout, std::size_t column, std::string_view cell,
               bool decimal_comma, double& value, std::string& reason) {
  value = std::numeric_limits<double>::quiet_NaN();
  switch (parse_decimal(cell, value, decimal_comma)) {
    case NumberFault::none:
    case NumberFault::empty:
      return true;
    case NumberFault::not_a_number:
      reason = column_label(layout, column) + ": " + quote_cell(cell) + " is not a number";
      break;
    case NumberFault::out_of_range:
      reason = column_label(layout, column) + ": " + quote_cell(cell) +
               " is out of the range of a double";
      break;
  }
  // parse_decimal writes through `value`, so the NaN is set again: a refused cell leaves no
  // partial or overflowed number for the caller.
  value = std::numeric_limits<double>::quiet_NaN();
  return false;
}

std::string width_refusal(std::size_t cells, std::size_t header_cells) {
  return "the row has " + std::to_string(cells) + " cells, the header " +
         std::to_string(header_cells);
}

}  // namespace meltredox::tables
