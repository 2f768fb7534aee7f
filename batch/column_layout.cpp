/*
 * Turns the header cells into a ColumnLayout, which maps columns to fields and fields to columns,
 * and throws TableError for a table that cannot be computed. The cells are matched first, one
 * column at a time; the checks on temperature, pressure and something to compute need that
 * finished mapping. The oxides to be taken as 0 are collected last, for the caller to report.
 */
#include "batch/column_layout.hpp"

#include <algorithm>

namespace meltredox::batch {

namespace {

// Indexed by the value of Field, so the order must be that of the enum. With an entry too few, the
// last name would be empty and a blank header cell would match it.
constexpr std::array<std::string_view, field_count> names = {
    "SiO2", "TiO2", "Al2O3", "FeOT", "Fe2O3", "FeO",    "MnO",   "MgO",  "CaO",  "Na2O",
    "K2O",  "P2O5", "H2O",   "T_K",  "T_C",   "P_kbar", "P_bar", "DNNO", "DFMQ",
};

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// `column` counts from 0, the label from 1: column 0 is shown as "(column 1)".
std::string column_label(Field field, std::size_t column) {
  return std::string(field_name(field)) + " (column " + std::to_string(column + 1) + ")";
}

// One of two columns that say the same thing in different units, exactly once.
void require_one_of(const ColumnLayout& layout, Field first, Field second,
                    std::string_view quantity) {
  const bool has_first = layout.has(first);
  const bool has_second = layout.has(second);
  if (!has_first && !has_second) {
    throw TableError("no " + std::string(quantity) + " column: the table needs " +
                     std::string(field_name(first)) + " or " + std::string(field_name(second)));
  }
  if (has_first && has_second) {
    throw TableError(
        "both " + column_label(first, layout.column_of[static_cast<std::size_t>(first)]) + " and " +
        column_label(second, layout.column_of[static_cast<std::size_t>(second)]) + " give the " +
        std::string(quantity) + ": keep one of them");
  }
}

}  // namespace

std::string_view field_name(Field field) {
  return names[static_cast<std::size_t>(field)];
}

ColumnLayout read_header(const std::vector<std::string_view>& cells) {
  ColumnLayout layout;
  // Zero is a real column, the first, so the array's initial zeros cannot stand for "not found".
  layout.column_of.fill(ColumnLayout::absent);
  layout.field_at.assign(cells.size(), ColumnLayout::passes_through);
  for (std::size_t column = 0; column < cells.size(); ++column) {
    // The untrimmed cell is copied: the output header repeats it as written, and the layout does
    // not depend on the record's text.
    layout.names.emplace_back(cells[column]);
    const std::string_view name = trim(cells[column]);
    for (std::size_t f = 0; f < field_count; ++f) {
      if (!same_name(name, names[f])) {
        continue;
      }
      const Field field = static_cast<Field>(f);
      // Caught after trimming and ignoring case: " FeO" in the second column and "feo" in the
      // fifth give "(columns 2 and 5)".
      if (layout.has(field)) {
        throw TableError("the column " + std::string(names[f]) + " appears twice (columns " +
                         std::to_string(layout.column_of[f] + 1) + " and " +
                         std::to_string(column + 1) + ")");
      }
      layout.column_of[f] = column;
      layout.field_at[column] = static_cast<std::uint8_t>(f);
      layout.read.push_back({column, field});
    }
  }
  require_one_of(layout, Field::t_k, Field::t_c, "temperature");
  require_one_of(layout, Field::p_kbar, Field::p_bar, "pressure");
  // FeOT is not demanded here. A table with DNNO but no FeOT is accepted, and FeOT then lands in
  // missing_oxides.
  if (!layout.has(Field::dnno) && !layout.has(Field::dfmq) &&
      !(layout.has(Field::fe2o3) && layout.has(Field::feo))) {
    throw TableError(
        "nothing to compute: the table needs DNNO or DFMQ (with FeOT) for the iron split, or "
        "Fe2O3 and FeO for the oxygen fugacity");
  }
  // Only oxides that some row reads are worth a notice: Fe2O3 and FeO are read together or
  // not at all, and FeOT only by rows with an offset.
  const bool splits_iron = layout.has(Field::dnno) || layout.has(Field::dfmq);
  for (std::size_t f = 0; f < field_count; ++f) {
    const Field field = static_cast<Field>(f);
    // FeOT depends on an offset column, Fe2O3 and FeO are never listed, and the remaining fields
    // pass; is_oxide below then drops temperature, pressure and the offsets.
    const bool read_by_some_row =
        field == Field::feot ? splits_iron : field != Field::fe2o3 && field != Field::feo;
    if (is_oxide(field) && read_by_some_row && !layout.has(field)) {
      layout.missing_oxides.push_back(field);
    }
  }
  return layout;
}

}  // namespace meltredox::batch
