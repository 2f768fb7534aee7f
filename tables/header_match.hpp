#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tables/quantities.hpp"

namespace meltredox::tables {

// What a header names, as read by match_column. Matching ignores ASCII case, blanks around the
// name and around a unit (spaces, tabs, no-break spaces), a unit in parentheses or brackets
// (`SiO2 (wt%)`, `T [°C]`, `P (MPa)`) and the `_Liq` suffix of the Python petrology tools.
struct HeaderReading {
  // The quantity and unit, when the header names a quantity in an accepted unit.
  std::optional<ColumnMeaning> meaning;
  // A quantity named in a unit that is not accepted for it (`SiO2 (mol%)`), or a temperature or
  // pressure without a unit (`T`, `Pressure`): set, with `meaning` empty.
  std::optional<Field> unit_refused;
  std::string unit;  // the unit as written, or ""
  // Of a refused temperature or pressure whose name holds a unit (`T_C (K)`): that unit, which
  // the one written disagrees with.
  std::optional<Unit> name_unit;
  // The header reduced for comparison: lower case, no unit, no `_liq`. For "did you mean".
  std::string key;
};

HeaderReading read_header_cell(std::string_view header);

// The quantity and unit a header names, or nothing for a column that passes through.
inline std::optional<ColumnMeaning> match_column(std::string_view header) {
  return read_header_cell(header).meaning;
}

// The spellings of a field that are accepted, as the documentation lists them (for messages:
// "SiO2, SiO2_Liq, SiO2 (wt%)").
std::string accepted_headers(Field field);

// The lower-case keys a field is matched on, for "did you mean".
std::span<const std::string_view> header_keys(Field field);

// The text with its ASCII capitals in lower case, as headers and option words are compared.
std::string ascii_lower(std::string_view text);

}  // namespace meltredox::tables
