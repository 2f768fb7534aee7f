/*
 * Checks how the header row of a table becomes a map between columns and fields. Both helpers go
 * through read_header: one hands back the layout of a header that must be accepted, the other
 * turns a TableError into its message. The tests then look at where fields land, which absent
 * oxides are listed, and the wording of refusals.
 */
#include "batch/column_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace meltredox::batch {
namespace {

ColumnLayout layout_of(const std::vector<std::string_view>& header) {
  return read_header(header);
}

// Only a TableError counts as a refusal; any other exception leaves the helper and fails the
// running test.
std::string header_error(const std::vector<std::string_view>& header) {
  try {
    read_header(header);
  } catch (const TableError& error) {
    return error.what();
  }
  return "";
}

TEST(ColumnLayout, NamesMatchWhateverTheirCaseAndSurroundingBlanks) {
  const ColumnLayout layout =
      layout_of({"sample", " sio2", "FEOT ", "t_c", "P_BAR", "dfmq", "K2o", "note"});
  // Columns count from 0 here: " sio2" is the second cell, so its index is 1.
  EXPECT_EQ(layout.column_of[static_cast<std::size_t>(Field::sio2)], 1U);
  EXPECT_EQ(layout.column_of[static_cast<std::size_t>(Field::feot)], 2U);
  EXPECT_EQ(layout.column_of[static_cast<std::size_t>(Field::t_c)], 3U);
  EXPECT_EQ(layout.column_of[static_cast<std::size_t>(Field::p_bar)], 4U);
  EXPECT_EQ(layout.column_of[static_cast<std::size_t>(Field::dfmq)], 5U);
  EXPECT_EQ(layout.column_of[static_cast<std::size_t>(Field::k2o)], 6U);
  // The reverse map, from column to field: "sample" and "note" name no field, so their columns
  // carry the marker instead.
  EXPECT_EQ(layout.field_at[0], ColumnLayout::passes_through);
  EXPECT_EQ(layout.field_at[7], ColumnLayout::passes_through);
  EXPECT_EQ(layout.names[1], " sio2");  // written back as given
}

TEST(ColumnLayout, NamesTheMissingOxidesThatRowsWouldRead) {
  const ColumnLayout offsets = layout_of({"SiO2", "MgO", "T_K", "P_kbar", "DNNO"});
  std::vector<std::string_view> missing;
  for (const Field field : offsets.missing_oxides) {
    missing.push_back(field_name(field));
  }
  // FeOT matters to rows with an offset; Fe2O3 and FeO only to rows without one.
  EXPECT_EQ(missing, (std::vector<std::string_view>{"TiO2", "Al2O3", "FeOT", "MnO", "CaO", "Na2O",
                                                    "K2O", "P2O5", "H2O"}));
  const ColumnLayout split = layout_of({"SiO2", "Fe2O3", "FeO", "T_K", "P_kbar"});
  // The nine are TiO2, Al2O3, MnO, MgO, CaO, Na2O, K2O, P2O5 and H2O.
  EXPECT_EQ(split.missing_oxides.size(), 9U);  // no FeOT: no row reads it
}

TEST(ColumnLayout, RefusesATableThatCannotBeComputed) {
  struct Case {
    std::vector<std::string_view> header;
    std::string message;
  };
  // Messages count columns from 1, and a clash names its two columns in a fixed order, not the
  // table's: P_kbar (column 3) comes before P_bar (column 2).
  for (const Case& c : std::initializer_list<Case>{
           {{"SiO2", "P_kbar", "DNNO"}, "no temperature column: the table needs T_K or T_C"},
           {{"SiO2", "T_K", "DNNO"}, "no pressure column: the table needs P_kbar or P_bar"},
           {{"T_K", "T_C", "P_kbar", "DNNO"},
            "both T_K (column 1) and T_C (column 2) give the temperature: keep one of them"},
           {{"T_K", "P_bar", "P_kbar", "DNNO"},
            "both P_kbar (column 3) and P_bar (column 2) give the pressure: keep one of them"},
           {{"SiO2", "T_K", "P_kbar", "sio2", "DNNO"},
            "the column SiO2 appears twice (columns 1 and 4)"},
           {{"SiO2", "FeO", "T_K", "P_kbar"},
            "nothing to compute: the table needs DNNO or DFMQ (with FeOT) for the iron split, or "
            "Fe2O3 and FeO for the oxygen fugacity"},
       }) {
    EXPECT_EQ(header_error(c.header), c.message);
  }
}

}  // namespace
}  // namespace meltredox::batch
