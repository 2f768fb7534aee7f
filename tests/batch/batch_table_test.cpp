/*
 * Feeds CSV tables to the batch code and compares the parsed output, cell by cell, with what the
 * library computes for the same melts. The expected side is built here on its own path: melt_of
 * turns a row's cells into a MeltInput, library_state picks the calculation and library_cells
 * writes the result as text. The other tests cover line ends and buffer sizes, rows that fail,
 * missing oxide columns and headers that stop the run.
 */
#include "batch/batch_table.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "batch/result_columns.hpp"
#include "meltredox/meltredox.hpp"
#include "table_run.hpp"

namespace meltredox::batch {
namespace {

using testing::records_of;
using testing::run_table;

// Without a precision, std::to_chars writes the shortest text that reads back as the same double,
// so equal text means equal finite values to the last bit. The 64 bytes are ample for that form.
std::string shortest(double value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// An empty cell leaves the value at 0, because std::from_chars does not touch it when nothing
// matches. Text after a number is ignored, so this suits only cells known to be well formed.
double number(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The computed cells the library gives for a melt, as std::to_chars writes them.
std::vector<std::string> library_cells(const RedoxState& s) {
  const RedoxEvaluation& e = s.evaluation;
  std::vector<std::string> cells;
  // Cells are compared by position, so this order has to match result_columns.
  for (const double v :
       {s.fe2o3_wt, s.feo_wt, s.ferric_fraction, s.delta_nno, s.delta_fmq, s.log_fo2, e.k_pol,
        e.species.o_bridging, e.species.o_non_bridging, e.species.o_free, e.hydroxyl,
        e.structural_term, e.k18, e.k19, e.k20, e.k21}) {
    cells.push_back(shortest(v));
  }
  cells.emplace_back(to_string(e.newton.outcome));
  cells.emplace_back();  // no error
  return cells;
}

const std::string header =
    "sample,SiO2,TiO2,Al2O3,FeOT,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_K,P_kbar,DNNO,DFMQ";

// Rows of both directions and both buffers, on melts from basalt to wet rhyolite.
const std::vector<std::string> good_rows = {
    "worked,50.0,1.5,15.0,10.0,,,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,0,",
    "worked fO2,50.0,1.5,15.0,,1.6,8.4,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,,",
    "andesite,58.5,0.9,17.0,6.5,,,0.15,3.5,7.0,3.5,1.5,0.2,2.0,1373.15,2.0,,1.25",
    "rhyolite,75.0,0.15,12.8,,0.45,0.95,0.05,0.2,0.9,3.8,4.5,0.03,4.0,1073.15,1.5,,",
    "wet basalt,48.5,1.0,16.5,9.0,,,0.2,7.0,11.5,2.6,0.4,0.2,5.5,1323.15,3.0,-1.5,",
    "negative FeO,50,1.5,15,,1.6,-8.4,0.2,8,11,2.5,0.5,0.2,1,1473.15,1,,",
};

// The indexes are positions in header above, with the sample name at 0. A change to the header's
// columns has to be followed here and in library_state.
MeltInput melt_of(const std::vector<std::string>& cells) {
  MeltInput m;
  m.sio2_wt = number(cells[1]);
  m.tio2_wt = number(cells[2]);
  m.al2o3_wt = number(cells[3]);
  m.feo_total_wt = number(cells[4]);
  m.fe2o3_wt = number(cells[5]);
  m.feo_wt = number(cells[6]);
  m.mno_wt = number(cells[7]);
  m.mgo_wt = number(cells[8]);
  m.cao_wt = number(cells[9]);
  m.na2o_wt = number(cells[10]);
  m.k2o_wt = number(cells[11]);
  m.p2o5_wt = number(cells[12]);
  m.h2o_total_wt = number(cells[13]);
  m.temperature_k = number(cells[14]);
  m.pressure_kbar = number(cells[15]);
  m.delta_nno = number(cells[16]);
  m.delta_fmq = number(cells[17]);
  return m;
}

// The choice rests on whether the cell has text, not on its value: a DNNO of "0" is a real offset
// and selects NNO, while a blank one does not. With both offsets blank the fugacity is computed
// from Fe2O3 and FeO.
RedoxState library_state(const std::vector<std::string>& cells) {
  const MeltInput m = melt_of(cells);
  if (!cells[16].empty()) {
    return iron_redox_state(m, OxygenBuffer::NNO);
  }
  if (!cells[17].empty()) {
    return iron_redox_state(m, OxygenBuffer::FMQ);
  }
  return oxygen_fugacity(m);
}

// Every row gets a line end, the last one too.
std::string table_of(const std::vector<std::string>& rows, const std::string& line_end = "\n") {
  std::string table = header + line_end;
  for (const std::string& row : rows) {
    table += row + line_end;
  }
  return table;
}

TEST(BatchTable, ResultsAreTheLibrarysBitsAndInputsPassThrough) {
  const testing::TableRun run = run_table(table_of(good_rows));
  EXPECT_EQ(run.summary.rows, good_rows.size());
  EXPECT_EQ(run.summary.failed_rows, 0U);
  EXPECT_TRUE(run.notices.empty());

  const auto output = records_of(run.output);
  ASSERT_EQ(output.size(), good_rows.size() + 1);
  std::vector<std::string> expected_header = records_of(header)[0];
  expected_header.insert(expected_header.end(), result_columns.begin(), result_columns.end());
  expected_header.emplace_back(error_column);
  EXPECT_EQ(output[0], expected_header);
  for (std::size_t i = 0; i < good_rows.size(); ++i) {
    const std::vector<std::string> input = records_of(good_rows[i])[0];
    // Input cells are expected back as the text they came in, so "50.0" must not turn into "50".
    std::vector<std::string> expected = input;
    const std::vector<std::string> computed = library_cells(library_state(input));
    expected.insert(expected.end(), computed.begin(), computed.end());
    EXPECT_EQ(output[i + 1], expected) << good_rows[i];
  }
}

// Many generated rows, through the one-pass reading of unquoted rows and the general reading
// of quoted ones alike, each held to the library's bits for the melt its cells give.
TEST(BatchTable, EveryGeneratedRowIsTheLibrarysBits) {
  // A fixed seed, so that a failing row comes up again on the next run.
  std::mt19937 random(1050);
  std::uniform_real_distribution<double> spread(0.9, 1.1);
  // In header order from SiO2 to H2O, with a single entry for iron: entry 3 fills the three cells
  // FeOT, Fe2O3 and FeO.
  const double base[] = {50.0, 1.5, 15.0, 10.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 2.0};
  std::vector<std::string> rows;
  char cell[64];
  for (int i = 0; i < 3000; ++i) {
    std::string row =
        i % 7 == 0 ? "\"sample, " + std::to_string(i) + "\"" : "s" + std::to_string(i);
    const int kind = i % 3;  // NNO, FMQ, fugacity
    for (int k = 0; k < 11; ++k) {
      const double wt = base[k] * spread(random);
      // Each iron format writes three cells, so the later columns stay in place. An amount of 10
      // gives ",,2.500,7.500" for a fugacity row and ",10.00,," for the others.
      if (k == 3 && kind == 2) {
        std::snprintf(cell, sizeof cell, ",,%.3f,%.3f", wt * 0.25, wt * 0.75);
      } else if (k == 3) {
        std::snprintf(cell, sizeof cell, ",%.2f,,", wt);
      } else {
        // Seventeen significant digits are enough to give any double exactly, so every fifth row
        // also tests long cells.
        std::snprintf(cell, sizeof cell, i % 5 == 0 ? ",%.17g" : ",%.2f", wt);
      }
      row += cell;
    }
    // The temperature falls between 1200 and 1280 K: 400 times 0.9 to 1.1 is 360 to 440, less 360,
    // plus 1200. The pressure falls between 4.5 and 5.5 kbar.
    std::snprintf(cell, sizeof cell, ",%.2f,%.3f", 1200.0 + 400.0 * spread(random) - 360.0,
                  5.0 * spread(random));
    row += cell;
    std::snprintf(cell, sizeof cell, "%.2f", 4.0 * spread(random) - 4.0);
    // All three endings hold the DNNO and DFMQ cells, filled or blank, so each row has the
    // header's 18 cells.
    row += kind == 0 ? std::string(",") + cell + "," : kind == 1 ? std::string(",,") + cell : ",,";
    rows.push_back(row);
  }
  const testing::TableRun run = run_table(table_of(rows, "\r\n"), 4096);
  ASSERT_EQ(run.summary.failed_rows, 0U);
  const auto output = records_of(run.output);
  ASSERT_EQ(output.size(), rows.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> input = records_of(rows[i])[0];
    std::vector<std::string> expected = input;
    const std::vector<std::string> computed = library_cells(library_state(input));
    expected.insert(expected.end(), computed.begin(), computed.end());
    // Stops at the first difference, where EXPECT_EQ could report thousands of rows.
    ASSERT_EQ(output[i + 1], expected) << rows[i];
  }
}

TEST(BatchTable, LineEndsBufferSizesAndAByteOrderMarkChangeNothing) {
  const std::string reference = run_table(table_of(good_rows)).output;
  EXPECT_EQ(run_table(table_of(good_rows, "\r\n")).output, reference);
  EXPECT_EQ(run_table("\xEF\xBB\xBF" + table_of(good_rows)).output, reference);
  EXPECT_EQ(run_table(table_of(good_rows), 128).output, reference);  // rows cross refills
  // The last row without its line end, and quoted cells that need no quotes.
  std::string table = table_of(good_rows);
  table.pop_back();
  EXPECT_EQ(run_table(table).output, reference);
  // The first six characters are the word sample, put back here in quotes.
  EXPECT_EQ(run_table(std::string("\"sample\"") + table.substr(6)).output, reference);
}

TEST(BatchTable, FailedRowsKeepTheirPlaceAndTheGoodRowsAroundThem) {
  const std::vector<std::string> rows = {
      good_rows[0],
      "typo,50.0,1.5,15.0,10.0,,,0.2,8.0,11.0,2,5,0.5,0.2,1.0,1473.15,1.0,0,",  // 2,5: a cell too
                                                                                // many
      good_rows[1],
      "\"quoted, bad\",50.0,x,15.0,,1.6,8.4,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,,",
      "",                   // a blank line, skipped
      ",,,,,,,,,,,,,,,,,",  // a spreadsheet's empty row, skipped
      "\"open,50",
  };
  const testing::TableRun run = run_table(table_of(rows));
  EXPECT_EQ(run.summary.rows, 5U);
  EXPECT_EQ(run.summary.failed_rows, 3U);
  const std::vector<std::pair<std::uint64_t, std::string>> errors = {
      {3, "the row has 19 cells, the header 18"},
      {5, "column 3 (TiO2): \"x\" is not a number"},
      {8, "a quoted cell is not closed before the end of the input"},
  };
  EXPECT_EQ(run.row_errors, errors);

  const auto output = records_of(run.output);
  ASSERT_EQ(output.size(), 6U);
  // The same good rows without bad neighbours, to show that a failure changes nothing in the rows
  // around it.
  const auto good = run_table(table_of({good_rows[0], good_rows[1]}));
  const auto good_output = records_of(good.output);
  EXPECT_EQ(output[1], good_output[1]);
  EXPECT_EQ(output[3], good_output[2]);
  for (const std::size_t failed : {std::size_t{2}, std::size_t{4}, std::size_t{5}}) {
    ASSERT_EQ(output[failed].size(), output[0].size());
    // Columns 0 to 17 are the input and the last is the error text, so this covers just the
    // computed cells between them.
    for (std::size_t c = 18; c + 1 < output[failed].size(); ++c) {
      EXPECT_EQ(output[failed][c], "") << "row " << failed << ", column " << c;
    }
  }
  // The cells of a failed row stay, cut or padded to the header.
  EXPECT_EQ(output[2][0], "typo");
  // The comma in "2,5" shifts the later cells one to the right: the offset 0 lands in column 17
  // and the empty nineteenth cell is cut.
  EXPECT_EQ(output[2][17], "0");
  EXPECT_EQ(output[4][0], "quoted, bad");
  EXPECT_EQ(output[2].back(), errors[0].second);
  EXPECT_EQ(output[4].back(), errors[1].second);
  EXPECT_EQ(output[5].back(), errors[2].second);
}

TEST(BatchTable, MissingOxideColumnsAreNamedOnceAndCountAsZero) {
  const std::string table =
      "SiO2,FeOT,MgO,T_K,P_kbar,DNNO\n50,10,8,1473.15,1,0\n50,10,8,1473.15,1,1\n";
  const testing::TableRun run = run_table(table);
  const std::vector<std::string> notices = {
      "no column for TiO2, Al2O3, MnO, CaO, Na2O, K2O, P2O5, H2O: taken as 0 wt% in every row"};
  EXPECT_EQ(run.notices, notices);
  MeltInput m;
  m.sio2_wt = 50;
  m.feo_total_wt = 10;
  m.mgo_wt = 8;
  m.temperature_k = 1473.15;
  m.pressure_kbar = 1;
  const auto output = records_of(run.output);
  // The table has six input columns, so index 6 is the first computed one, Fe2O3. The oxides not
  // set in m stand for the missing columns.
  EXPECT_EQ(output[1][6], shortest(iron_redox_state(m, OxygenBuffer::NNO).fe2o3_wt));
}

TEST(BatchTable, AHeaderThatCannotBeComputedStopsBeforeAnyOutput) {
  // In turn: no input, blank lines only, no temperature column, and a quoted header cell that is
  // never closed.
  for (const std::string table : {"", "\n\n", "SiO2,P_kbar,DNNO\n1,2,3\n", "\"SiO2,T_K\n"}) {
    EXPECT_THROW(run_table(table), TableError) << table;
  }
}

}  // namespace
}  // namespace meltredox::batch
