#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/quantities.hpp"
#include "uncertainty/spread_column_names.hpp"

namespace meltredox::tables {

struct TableLayout;

using uncertainty::SpreadKind;

// Absolute and relative: the two kinds of uncertainty a field may have a column of.
inline constexpr std::size_t spread_kind_count = 2;

constexpr std::size_t index(SpreadKind kind) {
  return kind == SpreadKind::relative ? 1 : 0;
}

// What the header of an uncertainty column names: the quantity of an input column, absolute
// (`X_sd`, `X_Err`) or relative (`X_sd_pct`, in percent of the value), and its unit.
struct SpreadHeader {
  Field field;
  SpreadKind kind;
  // The unit the name gives (`T_C_sd`: °C; `P_sd (MPa)`: MPa); none for a bare `T_sd` or
  // `P_Err`, which are in the unit of the table's own temperature or pressure column.
  std::optional<Unit> unit;
  // A unit that is not one of the field's (`SiO2_sd (mol%)`), as written; "" when none.
  std::string refused_unit;
};

// Reads a header as an uncertainty column: "SiO2_sd", "SiO2_Liq_Err", "FeOt_Liq_sd_pct",
// "T_C_sd", "T_sd (K)", "P (MPa)_Err", matched as the value columns are (any case, blanks, a
// unit in parentheses, `_Liq`). Nothing when the header has none of the suffixes or its base
// names no input quantity ("Sample_sd", "Cr2O3_Liq_Err" pass through).
std::optional<SpreadHeader> read_spread_header(std::string_view header);

// A header that looks like the uncertainty of an input quantity in a spelling that is not read
// ("SiO2_sigma", "T_C_1s", "FeOt_Liq_2sd"): the quantity, and whether it gives two standard
// deviations. For a "did you mean".
struct SpreadHeaderNearMiss {
  Field field;
  bool two_sigma;
};
std::optional<SpreadHeaderNearMiss> near_spread_header(std::string_view header);

// Records the uncertainty columns `found` (column, header) in the layout once its value columns
// are known. An uncertainty of a quantity the table has no column for, one in a unit not the
// quantity's, or a second column of the same kind for one quantity is an error when
// `monte_carlo` (the uncertainties are to be drawn) and a column passed through otherwise.
void record_spread_columns(TableLayout& layout,
                           const std::vector<std::pair<std::size_t, SpreadHeader>>& found,
                           bool monte_carlo);

// "absolute" or "relative".
std::string_view spread_kind_name(SpreadKind kind);

}  // namespace meltredox::tables
