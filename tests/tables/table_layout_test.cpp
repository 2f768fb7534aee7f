/*
 * Checks what read_layout makes of a header row: which column gives which quantity, what is taken
 * as zero, what is passed through and what is refused. Most tests build a list of headers,
 * sometimes with options such as monte_carlo, missing_as_zero or extra_columns, and compare the
 * exact wording of the errors, since that text is what a user has to act on. Remarks that do not
 * stop a table are read through layout_notices and layout_hints. Positions in the layout count
 * from 0, while the messages count columns from 1.
 */
#include "tables/table_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tables/output_columns.hpp"
#include "tables/table_options.hpp"

namespace meltredox::tables {
namespace {

// Joins the errors into one text, a line each, so that a test can search for a phrase without
// knowing which error holds it, and a failed check prints them all.
std::string all_errors(const TableLayout& layout) {
  std::string text;
  for (const std::string& error : layout.errors) {
    text += error + "\n";
  }
  return text;
}

TEST(TableLayout, FindsEveryColumnAndTheContentsTakenAsZero) {
  const TableLayout layout =
      read_layout({"Sample_ID_Liq", "SiO2_Liq", "Al2O3_Liq", "FeOt_Liq", "MgO_Liq", "CaO_Liq",
                   "Na2O_Liq", "K2O_Liq", "Cr2O3_Liq", "T_K", "P_kbar", "Fe3Fet_Liq"});
  ASSERT_TRUE(layout.ok()) << all_errors(layout);
  EXPECT_EQ(layout.column_of[index(Field::sio2)], 1U);
  EXPECT_EQ(layout.column_of[index(Field::fe3_fet)], 11U);
  EXPECT_FALSE(layout.has(Field::dnno));
  // K2O_Liq is in the table, so it is missing from this list; the notices below split the list,
  // giving H2O a sentence of its own because its absence means an anhydrous melt.
  EXPECT_EQ(layout.taken_as_zero,
            (std::vector<Field>{Field::tio2, Field::mno, Field::p2o5, Field::h2o}));
  // Indexes 0 and 8 are the columns 1 and 9 of the last notice.
  EXPECT_EQ(layout.passed_through, (std::vector<std::size_t>{0, 8}));
  const std::vector<std::string> notices = layout_notices(layout);
  // Stops before the indexing below if a notice is missing.
  ASSERT_EQ(notices.size(), 3U);
  EXPECT_EQ(notices[0], "no TiO2, MnO, P2O5 column: taken as 0 wt% in every row");
  EXPECT_EQ(notices[1], "no H2O column: every melt is taken as anhydrous");
  EXPECT_EQ(notices[2], "not read, passed through: column 1 (Sample_ID_Liq), column 9 (Cr2O3_Liq)");
}

TEST(TableLayout, RefusesWhatCannotBeComputedSayingWhatItFoundAndAccepts) {
  struct Case {
    std::vector<std::string> headers;
    // An empty text marks a table that must be accepted.
    std::string expected;  // part of the errors
  };
  // Five columns with a trailing comma, so the first header appended to it is column 6 in the
  // messages.
  const std::string oxides = "SiO2,Al2O3,MgO,CaO,Na2O,";
  // Cuts the text at its commas. For "FeOT,T_C" the comma is found at 4, "FeOT" is stored and
  // start becomes 5; no further comma is found, so the loop ends and the rest, "T_C", is added
  // after it.
  const auto split = [](const std::string& text) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos;
         start = comma + 1) {
      cells.push_back(text.substr(start, comma - start));
    }
    cells.push_back(text.substr(start));
    return cells;
  };
  // Each table has one thing wrong: a required quantity absent or misspelt, one given twice, iron
  // given only in part, nothing to compute, or a unit missing or unknown. The last one only adds a
  // comment column, which must do no harm.
  const std::vector<Case> cases = {
      {split(oxides + "FeOT,P_kbar,DNNO"), "no temperature column (accepted: T_K, T_C"},
      {split(oxides + "FeOT,T_C,DNNO"), "no pressure column"},
      {split("SiO2,MgO,CaO,Na2O,FeOT,T_C,P_kbar,DNNO"), "no Al2O3 column"},
      {split("Si02,Al2O3,MgO,CaO,Na2O,FeOT,T_C,P_kbar,DNNO"),
       "no SiO2 column (accepted: SiO2, SiO2_Liq, SiO2 (wt%)); did you mean column 1 (Si02)?"},
      {split(oxides + "FeOT,T_C,T_K,P_kbar,DNNO"),
       "column 7 (T_C) and column 8 (T_K) both give T: keep one of them"},
      {split(oxides + "FeO,T_C,P_kbar,DNNO"), "column 6 (FeO) alone does not give the iron"},
      {split(oxides + "T_C,P_kbar,DNNO"), "no iron (FeOT, or Fe2O3 and FeO) column"},
      {split(oxides + "FeOT,T_C,P_kbar"), "nothing to compute"},
      {split(oxides + "FeOT,T,P_kbar,DNNO"), "column 7 (T): a temperature needs its unit"},
      {split(oxides + "FeOT,T_C,P (psi),DNNO"),
       "column 8 (P (psi)): the unit 'psi' is not one of P's"},
      {split(oxides + "Fe2O3,FeO,T_C,P_kbar,Fe3_FeT"), "needs the total iron: add a FeOT column"},
      {split(oxides + "FeOT,T_C,P_kbar,DNNO,comment"), ""},
  };
  for (const Case& c : cases) {
    const TableLayout layout = read_layout(c.headers);
    if (c.expected.empty()) {
      EXPECT_TRUE(layout.ok()) << all_errors(layout);
      continue;
    }
    ASSERT_FALSE(layout.ok()) << c.expected;
    EXPECT_NE(all_errors(layout).find(c.expected), std::string::npos) << all_errors(layout);
    // A refusal ends with the list of the columns that were read, after all the reasons.
    EXPECT_NE(layout.errors.back().find("columns read: "), std::string::npos);
  }
}

TEST(TableLayout, AnInputWithAnOutputsNameIsRefusedNeverWrittenTwice) {
  const TableLayout layout = read_layout({"SiO2", "Al2O3", "MgO", "CaO", "Na2O", "FeOT", "T_K",
                                          "P_kbar", "DNNO", "Fe2O3_calc", "k20", "error"});
  // One error for each of the three clashing names, then the closing list of what was read.
  ASSERT_EQ(layout.errors.size(), 4U) << all_errors(layout);
  EXPECT_EQ(layout.errors[0],
            "column 10 (Fe2O3_calc) has the name of an output column (a result): rename or drop "
            "it (a results file read again? drop its result columns)");
  // K20 is a constant of the model, and K2O with a zero for the O.
  EXPECT_EQ(layout.errors[1],
            "column 11 (k20) has the name of an output column (an equilibrium constant of the "
            "model): did you mean K2O, with the letter O, not the digit 0? Rename it");
  EXPECT_EQ(layout.errors[2],
            "column 12 (error) has the name of an output column (the row's report): rename or "
            "drop it (a results file read again? drop its result columns)");
  // The columns of a published model clash only when it is asked for.
  const std::vector<std::string> headers = {"SiO2", "Al2O3", "MgO",    "CaO",  "Na2O",
                                            "FeOT", "T_K",   "P_kbar", "DNNO", "Fe3_FeT_KC91"};
  EXPECT_TRUE(read_layout(headers).ok());
  // Relies on the first entry of redox_models() being the one that writes Fe3_FeT_KC91.
  EXPECT_FALSE(read_layout(headers, {.models = {&models::redox_models()[0]}}).ok());
}

TEST(TableLayout, ADigitForALetterIsRefusedWhereItWouldBeTakenAsZero) {
  // Nine columns that make a sound table, so the first header added by the lambda below is column
  // 10.
  const std::vector<std::string> base = {"SiO2", "Al2O3", "MgO",    "CaO", "Na2O",
                                         "FeOT", "T_C",   "P_kbar", "DNNO"};
  // Takes the extra headers by value and works on a copy of base, so the cases do not affect each
  // other.
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> headers = base;
    headers.insert(headers.end(), more.begin(), more.end());
    return read_layout(headers);
  };
  EXPECT_EQ(with({"Ti02"}).errors.front(),
            "column 10 (Ti02) is not read: did you mean TiO2, with the letter O, not the digit 0? "
            "Rename it; as it is, TiO2 would be taken as 0 wt% in every row");
  // The look-alike is found in lower case and with the _Liq ending too, and the correctly spelt
  // P2O5 before it raises no error.
  EXPECT_NE(with({"P2O5", "h20_Liq"}).errors.front().find("did you mean H2O"), std::string::npos);
  // The required ones were refused before, as missing with a "did you mean".
  std::vector<std::string> slipped = base;
  // A digit 1 for the l and a 0 for the O, in place of column 2.
  slipped[1] = "A1203";
  EXPECT_NE(all_errors(read_layout(slipped))
                .find("no Al2O3 column (accepted: Al2O3, Al2O3_Liq, Al2O3 (wt%)); did you mean "
                      "column 2 (A1203)?"),
            std::string::npos);
  // A look-alike of a quantity the table has is a column of its own; Cr2O3 is no slip.
  EXPECT_TRUE(with({"TiO2", "Ti02"}).ok());
  EXPECT_TRUE(with({"Cr2O3", "NiO", "Mg#", "No"}).ok());
}

TEST(TableLayout, NearMissesOfAbsentQuantitiesGetADidYouMean) {
  const TableLayout layout =
      read_layout({"sample", "SiO2", "Al2O3", "MgO", "CaO", "Na2O", "FeOT", "TiO", "Cr2O3", "CoO",
                   "T_C", "P_kbar", "DNNO", "SiO2_sigma", "T_C_2sd"},
                  {.monte_carlo = true});
  // TiO is only a notice here, while Ti02 in the test above is an error: a name that could be
  // another analyte does not stop the table.
  ASSERT_TRUE(layout.ok()) << all_errors(layout);
  const std::vector<std::string> notices = layout_notices(layout);
  // Compares whole texts, wherever they stand in the list, so the order of the notices is left
  // open.
  const auto has = [&](const std::string& text) {
    return std::find(notices.begin(), notices.end(), text) != notices.end();
  };
  EXPECT_TRUE(
      has("column 8 (TiO) is not read: did you mean TiO2? (accepted: TiO2, TiO2_Liq, "
          "TiO2 (wt%))"));
  EXPECT_TRUE(
      has("column 14 (SiO2_sigma) is not read: did you mean SiO2_sd, the standard "
          "deviation (1σ) of SiO2? (accepted: X_sd, X_1sd, X_std, X_Err, X_sd_pct)"));
  EXPECT_TRUE(
      has("column 15 (T_C_2sd) is not read: two standard deviations of T? The draws "
          "take one: give half of it as T_C_sd"));
  // SiO2_sigma and T_C_2sd were not read as uncertainties, so they do not spare the table this
  // notice.
  EXPECT_TRUE(
      has("draws are asked for, but the table gives no uncertainty (a column X_sd, "
          "X_Err or X_sd_pct of an input column X, such as SiO2_sd or T_C_sd): every "
          "draw is the row itself, and every _sd is 0"));
  EXPECT_EQ(layout.near_misses.size(), 3U);  // CoO and Cr2O3 are analytes of their own
  // Without draws the uncertainties are not looked at.
  const TableLayout undrawn = read_layout(layout.headers);
  for (const std::string& notice : layout_notices(undrawn)) {
    EXPECT_EQ(notice.find("draws"), std::string::npos) << notice;
  }
}

TEST(TableLayout, MissingAsZeroLetsTheRequiredOxidesBeAbsent) {
  const std::vector<std::string> headers = {"SiO2", "FeOT", "T_C", "P_kbar", "DFMQ"};
  EXPECT_FALSE(read_layout(headers).ok());
  const TableLayout layout = read_layout(headers, {.missing_as_zero = true});
  ASSERT_TRUE(layout.ok()) << all_errors(layout);
  EXPECT_EQ(layout.taken_as_zero.front(), Field::tio2);
  // The nine are the five contents that may be absent in any table (TiO2, MnO, K2O, P2O5, H2O) and
  // the four that are required without the option (Al2O3, MgO, CaO, Na2O). TiO2 still comes first,
  // so the required ones are not grouped ahead of it.
  EXPECT_EQ(layout.taken_as_zero.size(), 9U);
}

TEST(TableLayout, TheRowsRefusalsAndTheKeywordsNamesAreTheTablesOwn) {
  // The last header, T_C, stands for a value given outside the table for every row; extra_columns
  // = 1 is what tells the layout so. Read_Error is found in spite of its capitals and the spaces
  // around it.
  const std::vector<std::string> headers = {"SiO2", "Al2O3",  "MgO",          "CaO",  "Na2O",
                                            "FeOT", "P_kbar", " Read_Error ", "DFMQ", "T_C"};
  const TableLayout layout =
      read_layout(headers, {.extra_columns = 1, .extra_labels = {"keyword T_C"}});
  ASSERT_TRUE(layout.ok()) << all_errors(layout);
  EXPECT_EQ(layout.refusal_column, 7U);
  EXPECT_TRUE(layout.passed_through.empty());  // read, not passed through unread
  EXPECT_EQ(column_label(layout, 9), "keyword T_C");
  // Without a label of its own, an extra column is named by its header and said to hold for every
  // row.
  EXPECT_EQ(column_label(read_layout(headers, {.extra_columns = 1}), 9), "T_C (for every row)");

  std::vector<std::string> twice = headers;
  // Inserting at the front moves the old column from index 7 to index 8, hence column 9 in the
  // message, which quotes the header with its spaces.
  twice.insert(twice.begin(), "read_error");
  EXPECT_NE(all_errors(read_layout(twice, {.extra_columns = 1}))
                .find("column 1 (read_error) and column 9 ( Read_Error ) both give the rows' "
                      "refusals"),
            std::string::npos);
}

TEST(TableLayout, AHeaderOfTwoUnitsSaysWhichNameEachWouldHave) {
  std::vector<std::string> headers = {"SiO2", "Al2O3",   "MgO",         "CaO", "Na2O",
                                      "FeOT", "T_C (K)", "P_MPa (bar)", "DFMQ"};
  const std::string errors = all_errors(read_layout(headers));
  // Name and unit contradict each other, and the layout does not choose between them: the message
  // offers the right name for either reading.
  EXPECT_NE(errors.find("column 7 (T_C (K)): the name says °C and the unit 'K': name it T_K for "
                        "K, or T_C for °C"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("column 8 (P_MPa (bar)): the name says MPa and the unit 'bar': name it "
                        "P_bar for bar, or P_MPa for MPa"),
            std::string::npos)
      << errors;
  headers[6] = "T_C (mol)";  // a unit that is no temperature's names one name only
  EXPECT_NE(all_errors(read_layout(headers))
                .find("the name says °C and the unit 'mol': name it T_C for °C"),
            std::string::npos);
}

}  // namespace
}  // namespace meltredox::tables

namespace meltredox::tables {
namespace {

// An offset named QFM is this model's FMQ, not Frost's QFM that the Python tools mean by it:
// said once, naming DQFM_Frost91, among the hints every front end shows; a buffer given for
// every row by that name says so too.
TEST(TableLayout, AnOffsetNamedQfmSaysItIsThisModelsFmqNotFrosts) {
  // Eight columns without a buffer offset, so the name under test becomes column 9.
  const std::vector<std::string> base = {"SiO2", "Al2O3", "FeOT", "MgO",
                                         "CaO",  "Na2O",  "T_C",  "P_kbar"};
  // The part of the hint that does not depend on the column; the tests put its label in front.
  const std::string not_frost =
      " is read as log10 fO2 above this model's FMQ buffer, not Frost's (1991) QFM, which "
      "Thermobar and PySulfSat mean by ΔQFM and which lies 0.11 to 0.24 log units above it (at "
      "1200 °C, from 1 bar to 10 kbar): name it DQFM_Frost91 if its offsets are from Frost's "
      "buffer";
  for (const std::string name :
       {"DQFM", "DeltaQFM", "delta_QFM", "ΔQFM", "DFMQ", "delta_FMQ", "DQFM_Frost91", "DNNO"}) {
    std::vector<std::string> headers = base;
    headers.push_back(name);
    const TableLayout layout = read_layout(headers);
    ASSERT_TRUE(layout.ok()) << all_errors(layout);
    const std::vector<std::string> hints = layout_hints(layout);
    // DFMQ and delta_FMQ do not contain "QFM", and DQFM_Frost91 says which buffer it means, so
    // these and DNNO must give no hint.
    if (name.find("QFM") != std::string::npos && name.find("Frost") == std::string::npos) {
      // Comparing the whole list also checks that the hint is given once and alone.
      EXPECT_EQ(hints, std::vector<std::string>{"column 9 (" + name + ")" + not_frost});
    } else {
      EXPECT_TRUE(hints.empty()) << name << ": " << hints.front();
    }
  }
  // A value for every row under that name (--set DQFM=0) is named as such.
  std::vector<std::string> headers = base;
  headers.push_back("DQFM");
  const TableLayout given = read_layout(headers, {.extra_columns = 1});
  EXPECT_EQ(layout_hints(given), std::vector<std::string>{"DQFM (for every row)" + not_frost});

  // The notice quotes the name without the spaces around it but in the case it was given.
  EXPECT_EQ(buffer_notice(" qfm "),
            "the buffer 'qfm' is read as this model's FMQ (DFMQ), not Frost's (1991) QFM, which "
            "Thermobar and PySulfSat mean by ΔQFM and which lies 0.11 to 0.24 log units above it "
            "(at 1200 °C, from 1 bar to 10 kbar): give QFM_Frost91 if the offset is from Frost's "
            "buffer");
  for (const std::string_view other : {"FMQ", "QFM_Frost91", "NNO"}) {
    EXPECT_EQ(buffer_notice(other), "") << other;
  }
}

}  // namespace
}  // namespace meltredox::tables
