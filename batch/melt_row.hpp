#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/column_layout.hpp"
#include "redox/melt_input.hpp"
#include "redox/redox_state.hpp"

namespace meltredox::batch {

// The numbers of one row by field, with a bit for each cell that held one (empty cells have
// none).
struct RowValues {
  std::array<double, field_count> value{};
  std::uint32_t filled = 0;

  double operator[](Field field) const { return value[static_cast<std::size_t>(field)]; }
  bool has(Field field) const { return (filled >> static_cast<unsigned>(field)) & 1U; }
  void set(Field field, double number) {
    value[static_cast<std::size_t>(field)] = number;
    filled |= 1U << static_cast<unsigned>(field);
  }
};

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

// The numbers of a row's cells; an error for a wrong number of cells or a cell that is not a
// number.
std::optional<RowError> read_cells(const ColumnLayout& layout,
                                   const std::vector<std::string_view>& cells, RowValues& values);

// The same read straight from the text of an unquoted record, in one pass. Succeeds only for
// the common row: the header's number of cells, every read cell empty or a plain decimal, and
// not every cell empty. Otherwise returns false, and the row goes the general way (split into
// cells, read_cells), which gives the same values or says what is wrong.
bool read_unquoted(const ColumnLayout& layout, std::string_view text, RowValues& values);

// The melt and the calculation the values ask for. Oxides without a value are 0; T_C is
// converted with + 273.15 and P_bar with / 1000. The row is refused where the console's dialogue
// would refuse the same values (a pressure above 0 and below 0.001 kbar, and, for the fugacity,
// a zero Fe2O3 or FeO) and where it does not say what to compute.
std::optional<RowError> make_request(const ColumnLayout& layout, const RowValues& values,
                                     RowRequest& request);

// read_cells and make_request together.
std::optional<RowError> read_row(const ColumnLayout& layout,
                                 const std::vector<std::string_view>& cells, RowRequest& request);

// Runs the library calculation that the row asked for.
RedoxState compute(const RowRequest& request);

}  // namespace meltredox::batch
