/*
 * Checks how the headers of uncertainty columns are recognised, first one at a time through
 * read_spread_header, then within a whole table through read_layout. The first test pins the
 * field, kind and unit that each spelling gives, and the headers that must not count as
 * uncertainties. The second asks for a Monte Carlo layout and looks up its spread columns by field
 * and kind. It then adds one faulty uncertainty column at a time, which is an error when draws are
 * asked for and is passed through when they are not.
 */
#include "tables/spread_columns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/table_layout.hpp"

namespace meltredox::tables {
namespace {

TEST(SpreadColumns, HeadersInTheSpellingsOfTheValueColumnsAndOfThePythonTools) {
  struct Case {
    std::string header;
    Field field;
    SpreadKind kind;
    // Compared as an optional, so a unit made up for T_sd or P_Err fails the case just as a wrong
    // one does.
    std::optional<Unit> unit;
  };
  const auto abs = SpreadKind::absolute;
  const auto rel = SpreadKind::relative;
  const std::vector<Case> cases = {
      {"SiO2_sd", Field::sio2, abs, Unit::wt_percent},
      {"SiO2_Err", Field::sio2, abs, Unit::wt_percent},
      {"SiO2_Liq_Err", Field::sio2, abs, Unit::wt_percent},  // Thermobar, PySulfSat
      {"SiO2_Liq_sd", Field::sio2, abs, Unit::wt_percent},
      {"sio2_SD", Field::sio2, abs, Unit::wt_percent},
      {" SiO2_sd_pct ", Field::sio2, rel, Unit::wt_percent},
      {"SiO2_sd (wt%)", Field::sio2, abs, Unit::wt_percent},
      {"FeOt_Liq_Err", Field::feot, abs, Unit::wt_percent},
      {"FeO*_sd", Field::feot, abs, Unit::wt_percent},
      {"Fe3Fet_Liq_Err", Field::fe3_fet, abs, Unit::fraction},
      {"H2O_sd_pct", Field::h2o, rel, Unit::wt_percent},
      {"T_C_sd", Field::temperature, abs, Unit::celsius},
      {"T_K_Err", Field::temperature, abs, Unit::kelvin},
      {"T_sd (K)", Field::temperature, abs, Unit::kelvin},
      {"T (°C)_sd_pct", Field::temperature, rel, Unit::celsius},
      {"T_sd", Field::temperature, abs, std::nullopt},  // the temperature column's unit
      {"Temperature_Err", Field::temperature, abs, std::nullopt},
      {"P_bar_sd", Field::pressure, abs, Unit::bar},
      {"P_sd (MPa)", Field::pressure, abs, Unit::mpa},
      {"P_Err", Field::pressure, abs, std::nullopt},
      {"DFMQ_sd", Field::dfmq, abs, Unit::log_units},
      {"delta_QFM_Err", Field::dfmq, abs, Unit::log_units},
      {"DNNO_sd_pct", Field::dnno, rel, Unit::log_units},
      {"SiO2_1sd", Field::sio2, abs, Unit::wt_percent},
      {"T_C_1sd", Field::temperature, abs, Unit::celsius},
      {"SiO2_std", Field::sio2, abs, Unit::wt_percent},
      {"H2O_STD_pct", Field::h2o, rel, Unit::wt_percent},
      {"logfO2_exp_sd", Field::log_fo2, abs, Unit::log_units},
      {"DQFM_Frost91_sd", Field::dqfm_frost91, abs, Unit::log_units},
  };
  for (const Case& c : cases) {
    const std::optional<SpreadHeader> header = read_spread_header(c.header);
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(header) << c.header;
    EXPECT_EQ(header->field, c.field) << c.header;
    EXPECT_EQ(header->kind, c.kind) << c.header;
    EXPECT_EQ(header->unit, c.unit) << c.header;
    // Empty means that the unit in brackets, if there was one, is one the field accepts.
    EXPECT_EQ(header->refused_unit, "") << c.header;
  }
  // Either the base is no input (Sample, Cr2O3, the _calc results, or nothing before _sd), or the
  // ending is not an accepted one (SiO2, T_C, SiO2_sigma).
  for (const std::string header : {"Sample_sd", "Cr2O3_Liq_Err", "_sd", "SiO2", "T_C", "sd_pct",
                                   "Fe2O3_calc_sd", "DNNO_calc_sd", "SiO2_sigma", "mc_failed"}) {
    EXPECT_FALSE(read_spread_header(header)) << header;
  }
  // A unit the field does not have still gives a header, with the unit's text kept, so that the
  // layout can quote it, as it does for MgO_sd (mol%) below.
  EXPECT_EQ(read_spread_header("SiO2_sd (mol%)")->refused_unit, "mol%");
}

TEST(SpreadColumns, TheLayoutRecordsThemAndRefusesWhatCannotBeDrawn) {
  // The columns expected below are zero-based positions in this list: SiO2_Liq_Err is 2,
  // Al2O3_sd_pct 4, T_sd 10, DFMQ_sd 14 and Cr2O3_Err 15.
  const std::vector<std::string> headers = {
      "sample",   "SiO2_Liq", "SiO2_Liq_Err", "Al2O3",    "Al2O3_sd_pct", "MgO",
      "CaO",      "Na2O",     "FeOT",         "T_C",      "T_sd",         "P_MPa",
      "P_bar_sd", "DFMQ",     "DFMQ_sd",      "Cr2O3_Err"};
  const TableLayout layout = read_layout(headers, {.monte_carlo = true});
  ASSERT_TRUE(layout.ok()) << layout.errors.front();
  const auto spread = [&](Field field, SpreadKind kind) {
    // One slot for each pair of field and kind, so an absolute and a relative spread of the same
    // field do not share an entry.
    return layout.spread_of[index(field)][index(kind)];
  };
  EXPECT_EQ(spread(Field::sio2, SpreadKind::absolute).column, 2U);
  EXPECT_EQ(spread(Field::al2o3, SpreadKind::relative).column, 4U);
  EXPECT_EQ(spread(Field::temperature, SpreadKind::absolute).column, 10U);
  // T_sd names no unit, so it takes the one of its value column, T_C.
  EXPECT_EQ(spread(Field::temperature, SpreadKind::absolute).unit, Unit::celsius);
  EXPECT_EQ(spread(Field::pressure, SpreadKind::absolute).unit, Unit::bar);  // its own unit
  EXPECT_EQ(spread(Field::dfmq, SpreadKind::absolute).column, 14U);
  EXPECT_FALSE(layout.has_spread(Field::sio2, SpreadKind::relative));
  EXPECT_TRUE(layout.has_spreads());
  // Unknown bases and the sample pass through; the uncertainties do not.
  EXPECT_EQ(layout.passed_through, (std::vector<std::size_t>{0, 15}));
  EXPECT_FALSE(read_layout({"SiO2", "Al2O3", "MgO", "CaO", "Na2O", "FeOT", "T_K", "P_kbar", "DNNO"})
                   .has_spreads());

  struct Case {
    std::string extra;
    // Only the start of the message, so a case may stop before the list of accepted names, as the
    // DNNO one does.
    std::string error;
  };
  const std::vector<Case> cases = {
      {"MnO_sd",
       "column 11 (MnO_sd): an uncertainty of MnO, but the table has no MnO column (accepted: "
       "MnO, MnO_Liq, MnO (wt%))"},
      {"DNNO_Err", "column 11 (DNNO_Err): an uncertainty of DNNO, but the table has no DNNO"},
      {"SiO2_Err",
       "column 2 (SiO2_sd) and column 11 (SiO2_Err) both give the absolute uncertainty of SiO2: "
       "keep one of them"},
      {"MgO_sd (mol%)", "column 11 (MgO_sd (mol%)): the unit 'mol%' is not one of MgO's"},
  };
  for (const Case& c : cases) {
    // Ten sound columns come first, so the added one is column 11 in the messages and index 10 in
    // the layout. SiO2_sd is already column 2, which makes SiO2_Err a second absolute spread of
    // SiO2.
    const std::vector<std::string> table = {"SiO2", "SiO2_sd", "Al2O3",  "MgO",  "CaO",  "Na2O",
                                            "FeOT", "T_K",     "P_kbar", "DFMQ", c.extra};
    const TableLayout drawn = read_layout(table, {.monte_carlo = true});
    ASSERT_EQ(drawn.errors.size(), 2U) << c.extra;  // the reason, then what was read
    EXPECT_EQ(drawn.errors.front().substr(0, c.error.size()), c.error) << drawn.errors.front();
    // Without draws the same column is not read: the table computes as before.
    const TableLayout plain = read_layout(table);
    ASSERT_TRUE(plain.ok()) << c.extra;
    // SiO2_sd at index 1 is not listed even without draws: only the column that would have been
    // refused counts as passed through.
    EXPECT_EQ(plain.passed_through, (std::vector<std::size_t>{10})) << c.extra;
  }
}

}  // namespace
}  // namespace meltredox::tables
