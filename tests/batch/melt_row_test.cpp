/*
 * Checks how a data row becomes a calculation request or an error with a column and a reason. The
 * helper read splits a row at its commas, runs read_row against the layout of the shared header,
 * and returns both results in an Outcome. The first tests use it to pin down the choice of
 * calculation, the unit conversions and the refusals. The last one compares two ways of reading
 * the values, read_unquoted on the whole text and read_cells on split cells, over random rows.
 */
#include "batch/melt_row.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace meltredox::batch {
namespace {

// The rows below follow this order, ten cells each unless a wrong count is the point. Temperature
// and pressure are in T_C and P_bar, so every row also passes through the unit conversions.
const std::vector<std::string_view> header = {"sample", "SiO2", "FeOT",  "Fe2O3", "FeO",
                                              "H2O",    "T_C",  "P_bar", "DNNO",  "DFMQ"};

// Knows nothing of quotes. The text after the last comma is always added, so n commas give n + 1
// cells and a trailing comma gives an empty last cell. The cells are views into the row, which
// must outlive them.
std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> cells;
  for (std::size_t comma; (comma = text.find(',')) != std::string_view::npos;) {
    cells.push_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  cells.push_back(text);
  return cells;
}

// The tests look at request only once they have asserted that error is empty.
struct Outcome {
  std::optional<RowError> error;
  RowRequest request;
};

Outcome read(std::string_view row) {
  const ColumnLayout layout = read_header(header);
  Outcome outcome;
  outcome.error = read_row(layout, split(row), outcome.request);
  return outcome;
}

TEST(MeltRow, TheFilledOffsetChoosesTheCalculation) {
  const Outcome nno = read("a,50,10,,,1,1200,1000,0.5,");
  ASSERT_FALSE(nno.error);
  EXPECT_EQ(nno.request.calculation, Calculation::iron_split_nno);
  EXPECT_EQ(nno.request.melt.delta_nno, 0.5);
  EXPECT_EQ(nno.request.melt.feo_total_wt, 10.0);

  const Outcome fmq = read("a,50,10,,,1,1200,1000,,-1");
  ASSERT_FALSE(fmq.error);
  EXPECT_EQ(fmq.request.calculation, Calculation::iron_split_fmq);
  EXPECT_EQ(fmq.request.melt.delta_fmq, -1.0);

  // Fe2O3 and FeO given as well: the split still takes FeOT, and passes them by.
  const Outcome both_irons = read("a,50,10,1.6,8.4,1,1200,1000,0,");
  ASSERT_FALSE(both_irons.error);
  // The offset here is 0 and still selects the split: a cell counts as filled by having text, not
  // by its value.
  EXPECT_EQ(both_irons.request.calculation, Calculation::iron_split_nno);

  const Outcome fugacity = read("a,50,,1.6,8.4,1,1200,1000,,");
  ASSERT_FALSE(fugacity.error);
  EXPECT_EQ(fugacity.request.calculation, Calculation::fugacity);
  EXPECT_EQ(fugacity.request.melt.fe2o3_wt, 1.6);
  EXPECT_EQ(fugacity.request.melt.feo_wt, 8.4);
}

TEST(MeltRow, ConvertsCelsiusAndBarAndCountsEmptyOxidesAsZero) {
  const Outcome outcome = read("a,,10,,,,1200,1000,0,");
  ASSERT_FALSE(outcome.error);
  // Exact equality holds because the expected value is the same sum of doubles; a literal 1473.15
  // might differ in the last bit.
  EXPECT_EQ(outcome.request.melt.temperature_k, 1200.0 + 273.15);
  EXPECT_EQ(outcome.request.melt.pressure_kbar, 1000.0 / 1000.0);
  EXPECT_EQ(outcome.request.melt.sio2_wt, 0.0);
  EXPECT_EQ(outcome.request.melt.h2o_total_wt, 0.0);
}

TEST(MeltRow, RefusesRowsThatSayNothingClearOrThatTheConsoleWouldRefuse) {
  struct Case {
    std::string_view row;
    std::size_t column;
    std::string reason;
  };
  // Column 0 marks a fault of the row as a whole, such as two offsets or a wrong cell count;
  // otherwise columns count from 1, so "fifty" under SiO2 is column 2. A pressure of 0.5 bar is
  // 0.0005 kbar and falls in the refused gap, and -0.0 counts as zero iron.
  for (const Case& c : std::initializer_list<Case>{
           {"a,50,10,,,1,1200,1000,0,0", 0, "both DNNO and DFMQ are filled: give one offset"},
           {"a,50,10,,,1,1200,1000,,", 0,
            "nothing to compute: give DNNO or DFMQ (with FeOT), or both Fe2O3 and FeO"},
           {"a,50,,1.6,,1,1200,1000,,", 0,
            "nothing to compute: give DNNO or DFMQ (with FeOT), or both Fe2O3 and FeO"},
           {"a,50,,1.6,8.4,1,1200,1000,0,", 3,
            "FeOT is empty: a row with an offset takes its iron from FeOT, not from Fe2O3 and "
            "FeO"},
           {"a,50,,0,8.4,1,1200,1000,,", 4,
            "Fe2O3 is zero: the oxygen fugacity needs Fe2O3 and FeO"},
           {"a,50,,1.6,-0.0,1,1200,1000,,", 5,
            "FeO is zero: the oxygen fugacity needs Fe2O3 and FeO"},
           {"a,50,10,,,1,1200,0.5,0,", 8, "a pressure above 0 and below 0.001 kbar is refused"},
           {"a,50,10,,,1,,1000,0,", 7, "the temperature is empty"},
           {"a,50,10,,,1,1200,,0,", 8, "the pressure is empty"},
           {"a,fifty,10,,,1,1200,1000,0,", 2, "\"fifty\" is not a number"},
           {"a,50,10,,,1,1200,1e999,0,", 8, "\"1e999\" is out of the range of a double"},
           {"a,50,10", 0, "the row has 3 cells, the header 10"},
           {"a,50,10,,,1,1200,1000,0,,extra", 0, "the row has 11 cells, the header 10"},
       }) {
    const Outcome outcome = read(c.row);
    // Must stop the test here, because the next lines dereference the optional.
    ASSERT_TRUE(outcome.error) << c.row;
    EXPECT_EQ(outcome.error->column, c.column) << c.row;
    EXPECT_EQ(outcome.error->reason, c.reason) << c.row;
  }
  // The console takes a pressure of 0, a negative one and 0.001 kbar (1 bar).
  for (const std::string_view row : {"a,50,10,,,1,1200,0,0,", "a,50,10,,,1,1200,-5,0,",
                                     "a,50,10,,,1,1200,1,0,", "a,50,,-1.6,8.4,1,1200,1,,"}) {
    // The last row also has a negative Fe2O3, which is accepted: only a zero is refused for the
    // fugacity.
    EXPECT_FALSE(read(row).error) << row;
  }
}

// The one-pass reader of unquoted rows must agree with splitting and reading cell by cell, and
// leave every row it cannot take to that general way.
TEST(MeltRow, OnePassReadingAgreesWithReadingCellByCell) {
  const ColumnLayout layout = read_header(header);
  // A fixed seed gives the same rows on every run, so a failure can be repeated.
  std::mt19937 random(583);
  const std::vector<std::string> pieces = {"",
                                           "0",
                                           "50.12",
                                           "-1.5",
                                           "+2",
                                           "1473.15",
                                           ".5",
                                           "7.",
                                           "1e3",
                                           " 4",
                                           "x",
                                           "0.000",
                                           "12345678901234567890",
                                           "-",
                                           "3.25",
                                           "9"};
  int taken = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string row;
    // Gives 9, 10 or 11 cells for the header's 10, so about two rows in three have a wrong count.
    const std::size_t cells = header.size() - 1 + random() % 3;  // sometimes a wrong count
    for (std::size_t c = 0; c < cells; ++c) {
      row += (c == 0 ? "" : ",") + pieces[random() % pieces.size()];
    }
    RowValues one_pass;
    // Declining a row is always allowed here; only the rows it accepts are held to the general
    // reader.
    if (!read_unquoted(layout, row, one_pass)) {
      continue;
    }
    ++taken;
    RowValues by_cells;
    const std::vector<std::string_view> cell_list = split(row);
    // A row accepted in one pass must also be accepted cell by cell, so an error here is a
    // disagreement too.
    ASSERT_FALSE(read_cells(layout, cell_list, by_cells)) << row;
    ASSERT_EQ(one_pass.filled, by_cells.filled) << row;
    for (std::size_t f = 0; f < field_count; ++f) {
      // Values are compared only for filled fields; the line above has already shown that both
      // readers filled the same ones.
      if (one_pass.has(static_cast<Field>(f))) {
        ASSERT_EQ(one_pass.value[f], by_cells.value[f]) << row;
      }
    }
  }
  // Without this, a read_unquoted that declined every row would pass, since the loop would compare
  // nothing.
  EXPECT_GT(taken, 100);
  RowValues values;
  // Nine commas make ten empty cells: the count is right, so it is the blankness that makes the
  // reader decline.
  EXPECT_FALSE(read_unquoted(layout, ",,,,,,,,,", values)) << "a blank row";
  EXPECT_FALSE(read_unquoted(layout, "a,1e3,,,,,1200,1,0,", values)) << "an exponent";
  EXPECT_FALSE(read_unquoted(layout, "a,50,,,,,1200,1,0", values)) << "a cell short";
}

}  // namespace
}  // namespace meltredox::batch
