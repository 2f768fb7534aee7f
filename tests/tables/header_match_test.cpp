/*
 * Checks how header text is turned into a quantity and a unit, and that the program's own output
 * names do not get mistaken for inputs. match_column gives just the meaning or nothing, while
 * read_header_cell also tells a foreign column from a known quantity whose unit cannot be used.
 * The last test runs the names from output_columns back through read_header_cell, so a change to
 * either the accepted spellings or the output names can make it fail.
 */
#include "tables/header_match.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tables/output_columns.hpp"

namespace meltredox::tables {
namespace {

TEST(HeaderMatch, SpellingsPeopleWriteNameTheirQuantityAndUnit) {
  // An oxide without a unit reads as weight percent, but temperature and pressure here always
  // carry one. Case, outer spaces, brackets and a _Liq suffix do not change the meaning. Total
  // iron stays a separate field from plain FeO: "FeO(T)" gives feot, "FeO" gives feo.
  const std::vector<std::pair<std::string, ColumnMeaning>> cases = {
      {"SiO2", {Field::sio2, Unit::wt_percent}},
      {"sio2", {Field::sio2, Unit::wt_percent}},
      {"  SiO2 (wt%) ", {Field::sio2, Unit::wt_percent}},
      {"SiO2 [wt.%]", {Field::sio2, Unit::wt_percent}},
      {"SiO2_Liq", {Field::sio2, Unit::wt_percent}},
      {"Al2O3\xC2\xA0", {Field::al2o3, Unit::wt_percent}},  // a trailing no-break space
      {"\xC2\xA0MgO", {Field::mgo, Unit::wt_percent}},
      {"H2O_Liq", {Field::h2o, Unit::wt_percent}},
      {"H2Ot", {Field::h2o, Unit::wt_percent}},
      {"FeOT", {Field::feot, Unit::wt_percent}},
      {"FeOt", {Field::feot, Unit::wt_percent}},
      {"FeO*", {Field::feot, Unit::wt_percent}},
      {"FeOtot", {Field::feot, Unit::wt_percent}},
      {"FeO_T", {Field::feot, Unit::wt_percent}},
      {"FeO(T)", {Field::feot, Unit::wt_percent}},
      {"FeO (T)", {Field::feot, Unit::wt_percent}},
      {"FeOt_Liq", {Field::feot, Unit::wt_percent}},
      {"FeO", {Field::feo, Unit::wt_percent}},
      {"Fe2O3", {Field::fe2o3, Unit::wt_percent}},
      {"Fe3Fet", {Field::fe3_fet, Unit::fraction}},
      {"Fe3FeT", {Field::fe3_fet, Unit::fraction}},
      {"Fe3_FeT", {Field::fe3_fet, Unit::fraction}},
      {"Fe3Fet_Liq", {Field::fe3_fet, Unit::fraction}},
      {"Fe3+/ΣFe", {Field::fe3_fet, Unit::fraction}},
      {"T_K", {Field::temperature, Unit::kelvin}},
      {"T_C", {Field::temperature, Unit::celsius}},
      {"T (K)", {Field::temperature, Unit::kelvin}},
      {"T (°C)", {Field::temperature, Unit::celsius}},
      {"T [°C]", {Field::temperature, Unit::celsius}},
      {"Temperature (C)", {Field::temperature, Unit::celsius}},
      {"temperature_k", {Field::temperature, Unit::kelvin}},
      {"P_kbar", {Field::pressure, Unit::kbar}},
      {"P_bar", {Field::pressure, Unit::bar}},
      {"P_MPa", {Field::pressure, Unit::mpa}},
      {"P_GPa", {Field::pressure, Unit::gpa}},
      {"P (MPa)", {Field::pressure, Unit::mpa}},
      {"Pressure (kbar)", {Field::pressure, Unit::kbar}},
      {"DNNO", {Field::dnno, Unit::log_units}},
      {"DFMQ", {Field::dfmq, Unit::log_units}},
      {"DQFM", {Field::dfmq, Unit::log_units}},
      {"delta_QFM", {Field::dfmq, Unit::log_units}},
  };
  for (const auto& [header, meaning] : cases) {
    const std::optional<ColumnMeaning> found = match_column(header);
    // A fatal check, because the next line dereferences the optional; it ends the test at the
    // first header that fails to match.
    ASSERT_TRUE(found.has_value()) << header;
    EXPECT_EQ(*found, meaning) << header;
  }
}

TEST(HeaderMatch, OtherColumnsPassThroughAndWrongUnitsAreTold) {
  // Foreign columns must set neither member. Near misses count as foreign too: "SiO2x" is not
  // silica with a bad unit, and "Temp_notes" is not a temperature lacking one.
  for (const char* header :
       {"sample", "Sample_ID_Liq", "Cr2O3_Liq", "notes", "Temp_notes", "", "SiO2x", "tio"}) {
    const HeaderReading reading = read_header_cell(header);
    EXPECT_FALSE(reading.meaning.has_value()) << header;
    EXPECT_FALSE(reading.unit_refused.has_value()) << header;
  }
  // Here the quantity is recognised but the unit is missing or not accepted, so meaning stays
  // empty and unit_refused names the field. "T" alone is refused since it has no default unit,
  // unlike "SiO2".
  for (const auto& [header, field] :
       std::vector<std::pair<const char*, Field>>{{"SiO2 (mol%)", Field::sio2},
                                                  {"T", Field::temperature},
                                                  {"Pressure", Field::pressure},
                                                  {"T (F)", Field::temperature},
                                                  {"P (psi)", Field::pressure}}) {
    const HeaderReading reading = read_header_cell(header);
    EXPECT_FALSE(reading.meaning.has_value()) << header;
    ASSERT_TRUE(reading.unit_refused.has_value()) << header;
    EXPECT_EQ(*reading.unit_refused, field) << header;
  }
}

TEST(HeaderMatch, NoOutputColumnReadsAsAnInput) {
  TableLayout layout;
  // Marks every field as absent first, so that only dnno and fe3_fet, set next to columns 0 and 1,
  // count as supplied.
  layout.column_of.fill(TableLayout::absent);
  layout.column_of[index(Field::dnno)] = 0;
  layout.column_of[index(Field::fe3_fet)] = 1;
  // Indices are written out by hand, so a model at index 4 or later is checked only once it is
  // added here.
  const std::vector<const models::RedoxModel*> all(
      {&models::redox_models()[0], &models::redox_models()[1], &models::redox_models()[2],
       &models::redox_models()[3]});
  // But the fugacities an input may give itself, which then rename the output beside them.
  const std::vector<std::string> inputs = {"logfO2", "DQFM_Frost91", "DNNO_Frost91"};
  for (const OutputColumn& column : output_columns(layout, all)) {
    const bool offset = std::find(inputs.begin(), inputs.end(), column.name) != inputs.end();
    // Works in both directions: a name in inputs must read as a quantity, and any other output
    // name must not.
    EXPECT_EQ(read_header_cell(column.name).meaning.has_value(), offset) << column.name;
    EXPECT_FALSE(read_header_cell(column.name).unit_refused.has_value()) << column.name;
  }
  // With these three names now present as input headers, no output column may reuse one. An output
  // still called "logfO2", for example, would clash with the user's own column.
  layout.headers = inputs;
  for (const OutputColumn& column : output_columns(layout, all)) {
    EXPECT_EQ(std::find(inputs.begin(), inputs.end(), column.name), inputs.end()) << column.name;
  }
}

}  // namespace
}  // namespace meltredox::tables
