/*
 * Turns header texts into the quantity, kind and unit of an uncertainty, and enters those readings
 * in a table's layout. A header is read twice: first as a whole to find the uncertainty suffix,
 * then its base again as if it headed a value column. The two header readers need only the text,
 * while record_spread_columns depends on the layout's value columns and their units, and so must
 * run after these are known.
 */
#include "tables/spread_columns.hpp"

#include <algorithm>

#include "tables/header_match.hpp"
#include "tables/printable.hpp"
#include "tables/table_layout.hpp"

namespace meltredox::tables {

std::optional<SpreadHeader> read_spread_header(std::string_view header) {
  // The header as the value columns are matched: lower case, without its unit in parentheses
  // and a trailing _Liq. A unit after the suffix belongs to the base: "T_sd (K)" is "T (K)"'s.
  const HeaderReading whole = read_header_cell(header);
  const std::optional<uncertainty::SpreadColumnName> name = uncertainty::spread_column(whole.key);
  if (!name) {
    return std::nullopt;
  }
  // The unit goes back on the base for the second reading: "T_sd (K)" gives the base "t" and the
  // unit "K", hence "t (K)", a temperature in kelvin.
  std::string base(name->base);
  if (!whole.unit.empty()) {
    base += " (" + whole.unit + ")";
  }
  const HeaderReading reading = read_header_cell(base);
  if (reading.meaning) {
    return SpreadHeader{reading.meaning->field, name->kind, reading.meaning->unit, {}};
  }
  if (reading.unit_refused) {
    const Field field = *reading.unit_refused;
    if (reading.unit.empty() && (field == Field::temperature || field == Field::pressure)) {
      return SpreadHeader{field, name->kind, std::nullopt, {}};  // "T_sd": the column's unit
    }
    // An empty refused_unit means nothing was refused, so a missing unit is written as "none" to
    // keep the refusal visible to record_spread_columns.
    return SpreadHeader{field, name->kind, std::nullopt,
                        reading.unit.empty() ? std::string("none") : reading.unit};
  }
  return std::nullopt;
}

std::optional<SpreadHeaderNearMiss> near_spread_header(std::string_view header) {
  const HeaderReading whole = read_header_cell(header);
  const std::optional<uncertainty::SpreadNearMiss> name =
      uncertainty::near_spread_column(whole.key);
  if (!name) {
    return std::nullopt;
  }
  // Only the quantity matters for a hint, so a unit in parentheses is left off the base.
  const HeaderReading reading = read_header_cell(name->base);
  if (reading.meaning) {
    return SpreadHeaderNearMiss{reading.meaning->field, name->two_sigma};
  }
  if (reading.unit_refused && reading.unit.empty()) {
    return SpreadHeaderNearMiss{*reading.unit_refused, name->two_sigma};  // "T_sigma"
  }
  return std::nullopt;
}

std::string_view spread_kind_name(SpreadKind kind) {
  return kind == SpreadKind::relative ? "relative" : "absolute";
}

void record_spread_columns(TableLayout& layout,
                           const std::vector<std::pair<std::size_t, SpreadHeader>>& found,
                           bool monte_carlo) {
  bool passed = false;
  const auto refuse = [&](std::size_t column, std::string reason) {
    if (monte_carlo) {
      layout.errors.push_back(column_label(layout, column) + ": " + reason);
    } else {
      layout.passed_through.push_back(column);
      passed = true;
    }
  };
  for (const auto& [column, header] : found) {
    const std::string name(field_name(header.field));
    const std::string what = std::string(spread_kind_name(header.kind)) + " uncertainty of " + name;
    if (!layout.has(header.field)) {
      refuse(column, "an uncertainty of " + name + ", but the table has no " + name +
                         " column (accepted: " + accepted_headers(header.field) + ")");
      continue;
    }
    if (!header.refused_unit.empty()) {
      refuse(column, "the unit '" + without_controls(header.refused_unit) + "' is not one of " +
                         name + "'s (accepted: " + accepted_headers(header.field) + ")");
      continue;
    }
    TableLayout::Spread& spread = layout.spread_of[index(header.field)][index(header.kind)];
    // The first column of a kind keeps its place. Absolute and relative have separate slots, so
    // SiO2_sd and SiO2_sd_pct can stand together.
    if (spread.column != TableLayout::absent) {
      if (monte_carlo) {
        layout.errors.push_back(column_label(layout, spread.column) + " and " +
                                column_label(layout, column) + " both give the " + what +
                                ": keep one of them");
      } else {
        layout.passed_through.push_back(column);
        passed = true;
      }
      continue;
    }
    spread.column = column;
    // A bare "T_sd" beside T_C takes °C from unit_of.
    spread.unit = header.unit.value_or(layout.unit_of[index(header.field)]);
  }
  if (passed) {
    // Refused columns are appended after the unread ones: {5} followed by 2 gives {5, 2}, sorted
    // back to {2, 5} so that messages keep the table's order.
    std::sort(layout.passed_through.begin(), layout.passed_through.end());
  }
}

}  // namespace meltredox::tables
