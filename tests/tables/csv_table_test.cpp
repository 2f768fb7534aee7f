#include "tables/csv_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "meltredox/meltredox.hpp"
#include "models/model_selection.hpp"
#include "table_run.hpp"
#include "tables/csv_columns.hpp"
#include "tables/number_text.hpp"

namespace meltredox::tables {
namespace {

using testing::records_of;
using testing::run_table;

double number(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

const std::string header =
    "sample,SiO2,TiO2,Al2O3,FeOT,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_K,P_kbar,DNNO,DFMQ";
constexpr std::size_t input_columns = 18;

const std::vector<std::string> result_header = {"Fe2O3_calc",
                                                "FeO_calc",
                                                "Fe3_FeT_calc",
                                                "DNNO_calc",
                                                "DFMQ_calc",
                                                "logfO2",
                                                "DQFM_Frost91",
                                                "DNNO_Frost91",
                                                "k_pol",
                                                "O_bridging",
                                                "O_nonbridging",
                                                "O_free",
                                                "OH",
                                                "structural_term",
                                                "K18",
                                                "K19",
                                                "K20",
                                                "K21",
                                                "solver",
                                                "warning",
                                                "error",
                                                "outside_calibration"};

// The place of a column in a header; a failure when it has none.
std::size_t column(const std::vector<std::string>& header, const std::string& name) {
  const auto found = std::find(header.begin(), header.end(), name);
  EXPECT_NE(found, header.end()) << "no column " << name;
  return static_cast<std::size_t>(found - header.begin());
}

// Row `row`'s cell in the column named `name` of the first record.
const std::string& cell(const std::vector<std::vector<std::string>>& records, std::size_t row,
                        const std::string& name) {
  return records.at(row).at(column(records[0], name));
}

// Rows of both directions and both buffers, on melts from basalt to wet rhyolite.
const std::vector<std::string> good_rows = {
    "worked,50.0,1.5,15.0,10.0,,,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,0,",
    "worked fO2,50.0,1.5,15.0,,1.6,8.4,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,,",
    "andesite,58.5,0.9,17.0,6.5,,,0.15,3.5,7.0,3.5,1.5,0.2,2.0,1373.15,2.0,,1.25",
    "rhyolite,75.0,0.15,12.8,,0.45,0.95,0.05,0.2,0.9,3.8,4.5,0.03,4.0,1073.15,1.5,,",
    "wet basalt,48.5,1.0,16.5,9.0,,,0.2,7.0,11.5,2.6,0.4,0.2,5.5,1323.15,3.0,-1.5,",
};

// The library's result for the cells of a row with the columns of `header`.
Result library_result(const std::vector<std::string>& cells) {
  const Melt melt{number(cells[1]),  number(cells[2]), number(cells[3]),  number(cells[7]),
                  number(cells[8]),  number(cells[9]), number(cells[10]), number(cells[11]),
                  number(cells[12]), number(cells[13])};
  const Conditions at{number(cells[14]), number(cells[15])};
  if (!cells[16].empty()) {
    return iron_split(melt, number(cells[4]), at, {Buffer::NNO, number(cells[16])});
  }
  if (!cells[17].empty()) {
    return iron_split(melt, number(cells[4]), at, {Buffer::FMQ, number(cells[17])});
  }
  return oxygen_fugacity(melt, Iron::split(number(cells[5]), number(cells[6])), at);
}

// The computed cells of the model's own quantities, as the batch program must write them.
std::vector<std::string> library_cells(const Result& r) {
  std::vector<std::string> cells;
  for (const double v : {r.fe2o3_wt, r.feo_wt, r.fe3_fet, r.delta_nno, r.delta_fmq, r.log_fo2}) {
    cells.push_back(number_text(v));
  }
  for (const double v : {r.k_pol, r.o_bridging, r.o_non_bridging, r.o_free, r.hydroxyl,
                         r.structural_term, r.k18, r.k19, r.k20, r.k21}) {
    cells.push_back(number_text(v));
  }
  cells.emplace_back(to_string(r.status));
  return cells;
}

// The same cells picked out of an output row (the Frost offsets, the warning and the error
// are checked apart).
std::vector<std::string> model_cells(const std::vector<std::string>& row, std::size_t first) {
  std::vector<std::string> cells(row.begin() + first, row.begin() + first + 6);
  cells.insert(cells.end(), row.begin() + first + 8, row.begin() + first + 19);
  return cells;
}

std::string table_of(const std::vector<std::string>& rows, const std::string& line_end = "\n") {
  std::string table = header + line_end;
  for (const std::string& row : rows) {
    table += row + line_end;
  }
  return table;
}

TEST(CsvTable, ResultsAreTheLibrarysBitsAndInputsPassThrough) {
  const testing::TableRun run = run_table(table_of(good_rows));
  EXPECT_EQ(run.summary.rows, good_rows.size());
  EXPECT_EQ(run.summary.failed_rows, 0U);
  EXPECT_EQ(run.notices, std::vector<std::string>{"not read, passed through: column 1 (sample)"});

  const auto output = records_of(run.output);
  ASSERT_EQ(output.size(), good_rows.size() + 1);
  std::vector<std::string> expected_header = records_of(header)[0];
  expected_header.insert(expected_header.end(), result_header.begin(), result_header.end());
  EXPECT_EQ(output[0], expected_header);
  for (std::size_t i = 0; i < good_rows.size(); ++i) {
    const std::vector<std::string> input = records_of(good_rows[i])[0];
    const std::vector<std::string>& row = output[i + 1];
    ASSERT_EQ(row.size(), expected_header.size());
    EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + input_columns), input);
    const Result r = library_result(input);
    EXPECT_EQ(model_cells(row, input_columns), library_cells(r)) << good_rows[i];
    EXPECT_EQ(cell(output, i + 1, "error"), "");
  }
  // The worked example, to the digit.
  EXPECT_EQ(output[1][input_columns], "1.6191609804787046");
  // A wet rhyolite's oxides and water add up to 102.83 wt%.
  EXPECT_EQ(cell(output, 4, "warning"), "the oxides and water add up to 102.8 wt%, outside 90-102");
}

// Many generated rows, unquoted and quoted, each held to the library's bits for the melt its
// cells give; and the same bytes on any number of threads and any chunk size.
TEST(CsvTable, EveryGeneratedRowIsTheLibrarysBitsOnAnyNumberOfThreads) {
  std::mt19937 random(1050);
  std::uniform_real_distribution<double> spread(0.9, 1.1);
  const double base[] = {50.0, 1.5, 15.0, 10.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 2.0};
  std::vector<std::string> rows;
  char cell[64];
  for (int i = 0; i < 3000; ++i) {
    // Appended, not added to a literal, which GCC 12 warns about (-Wrestrict) for no reason.
    std::string row = i % 7 == 0 ? std::string("\"sample, ").append(std::to_string(i)).append("\"")
                                 : std::string("s").append(std::to_string(i));
    const int kind = i % 3;  // NNO, FMQ, fugacity
    for (int k = 0; k < 11; ++k) {
      const double wt = base[k] * spread(random);
      if (k == 3 && kind == 2) {
        std::snprintf(cell, sizeof cell, ",,%.3f,%.3f", wt * 0.25, wt * 0.75);
      } else if (k == 3) {
        std::snprintf(cell, sizeof cell, ",%.2f,,", wt);
      } else {
        std::snprintf(cell, sizeof cell, i % 5 == 0 ? ",%.17g" : ",%.2f", wt);
      }
      row += cell;
    }
    std::snprintf(cell, sizeof cell, ",%.2f,%.3f", 1200.0 + 400.0 * spread(random) - 360.0,
                  5.0 * spread(random));
    row += cell;
    std::snprintf(cell, sizeof cell, "%.2f", 4.0 * spread(random) - 4.0);
    row += kind == 0 ? std::string(",") + cell + "," : kind == 1 ? std::string(",,") + cell : ",,";
    rows.push_back(row);
  }
  const std::string table = table_of(rows, "\r\n");
  const testing::TableRun run = run_table(table, {}, 4096);
  ASSERT_EQ(run.summary.failed_rows, 0U);
  const auto output = records_of(run.output);
  ASSERT_EQ(output.size(), rows.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> input = records_of(rows[i])[0];
    ASSERT_EQ(model_cells(output[i + 1], input_columns), library_cells(library_result(input)))
        << rows[i];
  }
  for (const unsigned jobs : {2U, 5U}) {
    for (const std::size_t chunk_rows : {std::size_t{1}, std::size_t{97}, std::size_t{2048}}) {
      CsvTableOptions options;
      options.jobs = jobs;
      options.chunk_rows = chunk_rows;
      EXPECT_EQ(run_table(table, options, 4096).output, run.output)
          << jobs << " threads, chunks of " << chunk_rows;
    }
  }
}

// A write that fails half way (a full disk) stops every thread before its chunks go away.
TEST(CsvTable, AFailedWriteStopsTheThreadsCleanly) {
  const std::string table = table_of(std::vector<std::string>(20000, good_rows[0]));
  CsvTableOptions options;
  options.jobs = 4;
  options.chunk_rows = 64;
  CsvTable run(testing::read_from(table), options, {});
  std::size_t written = 0;
  EXPECT_THROW(run.run([&written](const char*, std::size_t size) {
    written += size;
    if (written > 100000) {
      throw std::runtime_error("cannot write: disk full");
    }
  }),
               std::runtime_error);
}

TEST(CsvTable, LineEndsReadSizesAndAByteOrderMarkChangeNothing) {
  const std::string reference = run_table(table_of(good_rows)).output;
  EXPECT_EQ(run_table(table_of(good_rows, "\r\n")).output, reference);
  EXPECT_EQ(run_table("\xEF\xBB\xBF" + table_of(good_rows)).output, reference);
  EXPECT_EQ(run_table(table_of(good_rows), {}, 7).output, reference);
  CsvTableOptions small;
  small.record_bytes = 128;  // rows cross refills
  EXPECT_EQ(run_table(table_of(good_rows), small).output, reference);
  // The last row without its line end, and quoted cells that need no quotes.
  std::string table = table_of(good_rows);
  table.pop_back();
  EXPECT_EQ(run_table(table).output, reference);
  EXPECT_EQ(run_table(std::string("\"sample\"") + table.substr(6)).output, reference);
}

// The computed cells of every row, without the input's own cells.
std::vector<std::vector<std::string>> computed_cells(const std::string& output, char separator,
                                                     std::size_t input_cells) {
  std::vector<std::vector<std::string>> cells;
  for (const auto& row : records_of(output, separator)) {
    cells.emplace_back(row.begin() + static_cast<std::ptrdiff_t>(input_cells), row.end());
  }
  return cells;
}

TEST(CsvTable, EverySpellingGivesTheResultsOfTheCanonicalNames) {
  const std::string canonical =
      "SiO2,TiO2,Al2O3,FeOT,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_C,P_MPa,DNNO\n"
      "50.0,1.5,15.0,10.0,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1200,100,0\n"
      "58.5,0.9,17.0,6.5,0.15,3.5,7.0,3.5,1.5,0.2,2.0,1100.5,250,1.5\n";
  const auto reference = computed_cells(run_table(canonical).output, ',', 14);
  ASSERT_EQ(reference.size(), 3U);
  ASSERT_EQ(reference[1][column(result_header, "error")], "");
  const std::vector<std::pair<std::string, char>> spellings = {
      {"SiO2_Liq,TiO2_Liq,Al2O3_Liq,FeOt_Liq,MnO_Liq,MgO_Liq,CaO_Liq,Na2O_Liq,K2O_Liq,"
       "P2O5_Liq,H2O_Liq,T_C,P_MPa,DNNO\n"
       "50.0,1.5,15.0,10.0,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1200,100,0\n"
       "58.5,0.9,17.0,6.5,0.15,3.5,7.0,3.5,1.5,0.2,2.0,1100.5,250,1.5\n",
       ','},
      {"SiO2 (wt%),TiO2 (wt%),Al2O3 [wt%],FeO*,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T (°C),"
       "P (MPa),delta_NNO\n"
       "50.0,1.5,15.0,10.0,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1200,100,0\n"
       "58.5,0.9,17.0,6.5,0.15,3.5,7.0,3.5,1.5,0.2,2.0,1100.5,250,1.5\n",
       ','},
      {"SIO2\xC2\xA0;TiO2;Al2O3;FeO(T);MnO;MgO;CaO;Na2O;K2O;P2O5;H2O;Temperature (C);"
       "P (MPa);DNNO\n"
       "50,0;1,5;15,0;10,0;0,2;8,0;11,0;2,5;0,5;0,2;1,0;1200;100;0\n"
       "58,5;0,9;17,0;6,5;0,15;3,5;7,0;3,5;1,5;0,2;2,0;1100,5;250;1,5\n",
       ';'},
      {"SiO2\tTiO2\tAl2O3\tFeOtot\tMnO\tMgO\tCaO\tNa2O\tK2O\tP2O5\tH2O\tT_C\tP_MPa\tDNNO\n"
       "50.0\t1.5\t15.0\t10.0\t0.2\t8.0\t11.0\t2.5\t0.5\t0.2\t1.0\t1200\t100\t0\n"
       "58,5\t0,9\t17,0\t6,5\t0,15\t3,5\t7,0\t3,5\t1,5\t0,2\t2,0\t1100,5\t250\t1,5\n",
       '\t'},
  };
  // The results in points, whatever the input's decimal mark (ResultsTakeTheDecimalMark...).
  CsvTableOptions points;
  points.decimal_mark = '.';
  for (const auto& [table, separator] : spellings) {
    const testing::TableRun run = run_table(table, points);
    EXPECT_EQ(run.summary.failed_rows, 0U) << table;
    EXPECT_EQ(computed_cells(run.output, separator, 14), reference) << table;
  }
  // Kelvin and kbar give the same as °C and MPa converted.
  const std::string kelvin =
      "SiO2,TiO2,Al2O3,FeOT,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_K,P_kbar,DNNO\n"
      "50.0,1.5,15.0,10.0,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1,0\n";
  EXPECT_EQ(computed_cells(run_table(kelvin).output, ',', 14)[1], reference[1]);
  // --output-delimiter.
  CsvTableOptions comma;
  comma.output_separator = ',';
  EXPECT_EQ(computed_cells(run_table(spellings[2].first, comma).output, ',', 14), reference);
}

TEST(CsvTable, MeasuredFerricFractionGivesTheFugacity) {
  const std::string table =
      "sample,SiO2,TiO2,Al2O3,FeOT,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_K,P_kbar,Fe3_FeT\n"
      "XANES,50.0,1.5,15.0,10.0,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,0.16\n";
  const auto output = records_of(run_table(table).output);
  const Melt melt{50.0, 1.5, 15.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 1.0};
  const Result r = oxygen_fugacity(melt, Iron::ferric_fraction(10.0, 0.16), {1473.15, 1.0});
  ASSERT_EQ(r.status, Status::converged);
  EXPECT_EQ(model_cells(output[1], 15), library_cells(r));
}

TEST(CsvTable, FailedRowsKeepTheirPlaceTheirCellsAndTheGoodRowsAroundThem) {
  const std::vector<std::string> rows = {
      good_rows[0],
      "typo,50.0,1.5,15.0,10.0,,,0.2,8.0,11.0,2,5,0.5,0.2,1.0,1473.15,1.0,0,",
      good_rows[1],
      "\"quoted, bad\",50.0,x,15.0,,1.6,8.4,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,,",
      "",                   // a blank line, skipped
      ",,,,,,,,,,,,,,,,,",  // a spreadsheet's empty row, skipped
      "# a comment, skipped",
      "negative,50,1.5,15,,1.6,-8.4,0.2,8,11,2.5,0.5,0.2,1,1473.15,1,,",
      "\"open,50,1.5,15.0,10.0,,,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,0,",
  };
  const testing::TableRun run = run_table(table_of(rows));
  EXPECT_EQ(run.summary.rows, 6U);
  EXPECT_EQ(run.summary.failed_rows, 4U);
  EXPECT_EQ(run.summary.blank_lines, 2U);
  EXPECT_EQ(run.summary.comment_lines, 1U);
  EXPECT_EQ(run.summary.lines, rows.size() + 1);
  const std::vector<std::pair<std::uint64_t, std::string>> errors = {
      {3, "the row has 19 cells, the header 18"},
      {5, "column 3 (TiO2): \"x\" is not a number"},
      {9, "column 7 (FeO): FeO is negative"},
      {10, std::string(describe(RecordFault::unclosed_quote))},
  };
  EXPECT_EQ(run.row_errors, errors);

  const auto output = records_of(run.output);
  ASSERT_EQ(output.size(), 7U);
  const auto good_output = records_of(run_table(table_of({good_rows[0], good_rows[1]})).output);
  EXPECT_EQ(output[1], good_output[1]);
  EXPECT_EQ(output[3], good_output[2]);
  for (const std::size_t failed : {2U, 4U, 5U, 6U}) {
    ASSERT_EQ(output[failed].size(), output[0].size());
    const std::size_t error = column(output[0], "error");
    for (std::size_t c = input_columns; c < output[failed].size(); ++c) {
      if (c != error) {
        EXPECT_EQ(output[failed][c], "") << "row " << failed << ", column " << c;
      }
    }
    EXPECT_EQ(output[failed][error], errors[failed == 2 ? 0 : failed - 3].second);
  }
  // The cells of a failed row stay, cut or padded to the header; a broken quote's too.
  EXPECT_EQ(output[2][0], "typo");
  EXPECT_EQ(output[2][17], "0");
  EXPECT_EQ(output[4][0], "quoted, bad");
  EXPECT_EQ(output[6][0], "\"open");
  EXPECT_EQ(output[6][1], "50");
}

// A sample named "#1" made its row a comment line, counted and nothing more. Such lines stay
// comments, as do notes and rows left out on purpose, but every one that has the header's cells
// and numbers where the quantities are is named, by both ways of reading a table.
TEST(CsvTable, CommentLinesThatLookLikeRowsAreNamed) {
  const std::string row = good_rows[0].substr(std::string("worked").size());  // from the comma
  std::vector<std::string> rows = {
      good_rows[0],
      "#1" + row,                   // line 3: a sample's name
      "# a note, with commas",      // a note
      "#" + good_rows[1],           // line 5: a row left out on purpose
      "#2,50.0,x" + row.substr(5),  // a cell that is no number
      "#3" + row + ",",             // more cells than the header
      "\"#4\"" + row,               // quoted: a row
  };
  for (int k = 0; k < 11; ++k) {
    rows.push_back(std::string("#").append(std::to_string(10 + k)).append(row));  // -Wrestrict
  }
  const testing::TableRun run = run_table(table_of(rows));
  EXPECT_EQ(run.summary.rows, 2U);
  EXPECT_EQ(run.summary.comment_lines, 16U);
  ASSERT_FALSE(run.notices.empty());
  const std::string expected =
      "lines 3, 5, 9, 10, 11, 12, 13, 14, 15, 16 and 3 more begin with '#' and are skipped as "
      "comments, though each has the header's 18 cells and numbers where the quantities are: a "
      "sample named #1? Put such a name in quotes (\"#1\") to compute its row";
  EXPECT_EQ(run.notices.back(), expected);
  EXPECT_EQ(read_csv_columns(testing::read_from(table_of(rows), 7)).comment_notice, expected);

  const testing::TableRun one = run_table(table_of({good_rows[0], "#1" + row}));
  ASSERT_FALSE(one.notices.empty());
  EXPECT_EQ(one.notices.back().substr(0, 62),
            "line 3 begins with '#' and is skipped as a comment, though it ");
  // A value given for every row is no cell of the rows: the header's width still decides.
  CsvTableOptions set;
  set.constants = {{"DFMQ", 0.0}};
  const std::string no_offset = "sample,SiO2,Al2O3,FeOT,MgO,CaO,Na2O,T_C,P_kbar\n";
  EXPECT_EQ(run_table(no_offset + "#1,50,15,10,8,11,2.5,1200,1\n", set).notices.back().substr(0, 7),
            "line 2 ");
  for (const std::string& quiet : {table_of({good_rows[0], "# note"}), table_of({good_rows[0]})}) {
    for (const std::string& notice : run_table(quiet).notices) {
      EXPECT_EQ(notice.find("'#'"), std::string::npos) << notice;
    }
  }
}

// Fault 1: one stray quote in a long table swallowed the rows up to the next quote.
TEST(CsvTable, AStrayQuoteCostsOneRowAndEveryLineIsAccountedFor) {
  std::vector<std::string> rows(20000, good_rows[0]);
  rows[500] = "\"" + good_rows[0];
  rows[9000] = "A,\"5\"0,1.5,15.0,10.0,,,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,0,";
  const testing::TableRun run = run_table(table_of(rows));
  EXPECT_EQ(run.summary.rows, 20000U);
  EXPECT_EQ(run.summary.failed_rows, 2U);
  ASSERT_EQ(run.row_errors.size(), 2U);
  EXPECT_EQ(run.row_errors[0].first, 502U);
  EXPECT_EQ(run.row_errors[1].first, 9002U);
  EXPECT_EQ(records_of(run.output).size(), 20001U);
}

// Fault 4: a quoted cell over 1 MiB with line ends inside made up rows out of parts of lines.
// Now the row is refused at its first line and every later line is read as what it is.
TEST(CsvTable, AQuotedCellOverTheLimitCostsItsRowAndNoLineIsMadeUp) {
  std::string note = "\"";
  for (int i = 0; i < 50; ++i) {
    note += std::string(22000, 'n') + "\n";
  }
  note += "end\"";
  const std::string table = table_of({good_rows[0], note + good_rows[0].substr(6), good_rows[1]});
  const testing::TableRun run = run_table(table);
  const TableSummary& s = run.summary;
  EXPECT_EQ(s.lines, 54U);
  EXPECT_EQ(s.header_lines + s.row_lines + s.comment_lines + s.blank_lines, s.lines);
  ASSERT_FALSE(run.row_errors.empty());
  EXPECT_EQ(run.row_errors[0], (std::pair<std::uint64_t, std::string>{
                                   3, std::string(describe(RecordFault::too_long))}));
  for (const auto& [line, reason] : run.row_errors) {
    EXPECT_TRUE(line >= 3 && line <= 53) << line << " " << reason;
  }
  const auto output = records_of(run.output);
  ASSERT_EQ(output.size(), s.rows + 1);
  EXPECT_EQ(output[1][input_columns + 18], "converged");
  EXPECT_EQ(output.back()[0], "worked fO2");
  EXPECT_EQ(output.back()[input_columns + 18], "converged");
}

// Random quote damage: rows in = rows out + skipped lines, always.
TEST(CsvTable, RandomQuoteDamageLosesNoLine) {
  std::mt19937 random(42);
  for (int trial = 0; trial < 40; ++trial) {
    std::string table = table_of(std::vector<std::string>(300, good_rows[trial % 5]));
    for (int damage = 0; damage < 1 + trial % 4; ++damage) {
      table.insert(
          table.begin() + static_cast<std::ptrdiff_t>(
                              header.size() + 1 + random() % (table.size() - header.size() - 1)),
          '"');
    }
    const testing::TableRun run = run_table(table, {}, 1 + trial % 9);
    const TableSummary& s = run.summary;
    EXPECT_EQ(s.lines, 301U);
    EXPECT_EQ(s.header_lines + s.row_lines + s.comment_lines + s.blank_lines, s.lines);
    EXPECT_EQ(run.row_errors.size(), s.failed_rows);
    EXPECT_EQ(records_of(run.output).size(), s.rows + 1);
  }
}

// Fault 8: rows of NaN counted as computed.
TEST(CsvTable, RowsWithoutFiniteResultsAreErrorsNeverConverged) {
  const testing::TableRun run = run_table(table_of({
      "zero K,50.0,1.5,15.0,10.0,,,0.2,8.0,11.0,2.5,0.5,0.2,1.0,0,1.0,0,",
      "no oxides,0,0,0,0,,,0,0,0,0,0,0,0,1473.15,1.0,0,",
      "huge silica,1e300,1.5,15.0,10.0,,,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,0,",
      "tiny,1e-400,1.5,15.0,10.0,,,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,1.0,0,",
  }));
  EXPECT_EQ(run.summary.failed_rows, 3U);
  const auto output = records_of(run.output);
  for (std::size_t row = 1; row <= 3; ++row) {
    EXPECT_EQ(cell(output, row, "solver"), "") << "no solver for row " << row;
    EXPECT_NE(cell(output, row, "error"), "");
    EXPECT_EQ(cell(output, row, "outside_calibration"), "");
  }
  EXPECT_EQ(cell(output, 1, "error"), "column 15 (T_K): the temperature must be above 0 K");
  EXPECT_EQ(cell(output, 2, "error"), "the composition is empty: every oxide and the water are 0");
  EXPECT_EQ(cell(output, 4, "solver"), "converged");  // 1e-400 is 0, as at the console
}

TEST(CsvTable, MissingOptionalColumnsAreNamedOnceAndCountAsZero) {
  const std::string table =
      "SiO2,Al2O3,FeOT,MgO,CaO,Na2O,T_K,P_kbar,DNNO\n50,15,10,8,11,2.5,1473.15,1,0\n"
      "50,15,10,8,11,2.5,1473.15,1,1\n";
  const testing::TableRun run = run_table(table);
  const std::vector<std::string> notices = {
      "no TiO2, MnO, K2O, P2O5 column: taken as 0 wt% in every row",
      "no H2O column: every melt is taken as anhydrous"};
  EXPECT_EQ(run.notices, notices);
  const Melt melt{50, 0, 15, 0, 8, 11, 2.5, 0, 0, 0};
  const auto output = records_of(run.output);
  EXPECT_EQ(output[1][9],
            number_text(iron_split(melt, 10, {1473.15, 1}, {Buffer::NNO, 0}).fe2o3_wt));
}

TEST(CsvTable, AHeaderThatCannotBeComputedStopsBeforeAnyOutput) {
  for (const std::string table :
       {"", "\n\n", "# only a comment\n", "SiO2,P_kbar,DNNO\n1,2,3\n", "\"SiO2,T_K\n"}) {
    EXPECT_THROW(run_table(table), TableError) << table;
  }
  try {
    run_table("Si02,Al2O3,MgO,CaO,Na2O,FeOT,T_C,P_kbar,DNNO\n");
    FAIL();
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("did you mean column 1 (Si02)?"), std::string::npos);
  }
}

// A NUL in a header ended the message at it wherever the message went on as a C string
// (what(), printf, the page's notices): headers are named with control characters as '?'.
TEST(CsvTable, AHeaderWithAControlCharacterIsNamedWhole) {
  using namespace std::string_literals;
  try {
    run_table("Si\0O2,Al2O3,MgO,CaO,Na2O,FeOT,T_C,P_kbar,DNNO\n"s);
    FAIL();
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("did you mean column 1 (Si?O2)?\ncolumns read:"),
              std::string::npos)
        << error.what();
  }
  const testing::TableRun run = run_table(
      "SiO2,Ti\0O2,Al2O3,MgO,CaO,Na2O,FeOT,T_C,P_kbar,DNNO\n50,1,15,8,11,2.5,10,1200,1,0\n"s);
  // Named whole, and as the near miss of TiO2 that it is.
  EXPECT_EQ(run.notices.back(),
            "column 2 (Ti?O2) is not read: did you mean TiO2? (accepted: TiO2, TiO2_Liq, TiO2 "
            "(wt%))");
  EXPECT_EQ(run.output.substr(0, 12), "SiO2,Ti\0O2,A"s);  // the table's own bytes stay
}

TEST(CsvTable, DigitsAndModels) {
  CsvTableOptions options;
  options.digits = 6;
  options.models = models::select_redox_models("KC91,ONeill18").models;
  const auto output = records_of(run_table(table_of({good_rows[0], good_rows[1]}), options).output);
  EXPECT_EQ(output[1][input_columns], "1.61916");
  const auto solver = output[0].begin() + static_cast<std::ptrdiff_t>(column(output[0], "solver"));
  EXPECT_EQ(
      std::vector<std::string>(solver - 6, solver),
      (std::vector<std::string>{"Fe3_FeT_KC91", "logfO2_KC91", "DQFM_Frost91_KC91",
                                "Fe3_FeT_ONeill18", "logfO2_ONeill18", "DQFM_Frost91_ONeill18"}));
  // The columns added since come after every earlier one.
  EXPECT_EQ(std::vector<std::string>(solver, output[0].end()),
            (std::vector<std::string>{"solver", "warning", "error", "outside_calibration",
                                      "Fe3_FeT_spread", "DFMQ_spread"}));
  EXPECT_NE(cell(output, 1, "Fe3_FeT_KC91"), "");  // the split row has a model Fe3+/ΣFe
  EXPECT_EQ(cell(output, 1, "logfO2_KC91"), "");
  EXPECT_NE(cell(output, 1, "Fe3_FeT_spread"), "");
  EXPECT_EQ(cell(output, 1, "DFMQ_spread"), "");
  EXPECT_EQ(cell(output, 2, "Fe3_FeT_KC91"), "");
  EXPECT_NE(cell(output, 2, "logfO2_KC91"), "");  // the measured row a model log fO2
  EXPECT_EQ(cell(output, 2, "Fe3_FeT_spread"), "");
  EXPECT_NE(cell(output, 2, "DFMQ_spread"), "");
  // The worked basalt holds 1 wt% H2O at 1 kbar: beyond this model's measured domain and the
  // anhydrous calibrations.
  EXPECT_EQ(cell(output, 1, "outside_calibration"), "Moretti2005;KC91;ONeill18");
}

TEST(CsvTable, ARowsRefusalTravelsWithItInItsReadErrorCell) {
  // A table read by meltredox.read_table and written out again: its read_error column refuses
  // the rows that hold a reason, with that reason, before their cells are read.
  const std::string table = header + ",read_error\n" + good_rows[0] + ",\n" +
                            "was quoted,50.0,1.5,15.0,10.0,,,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,"
                            "1.0,0,,  text follows the closing quote  \n" +
                            "not a number,50.0,x,15.0,10.0,,,0.2,8.0,11.0,2.5,0.5,0.2,1.0,1473.15,"
                            "1.0,0,,column 2 (SiO2): \"NA\" is not a number\n" +
                            good_rows[2] + ", \n";
  const testing::TableRun run = run_table(table);
  const std::vector<std::pair<std::uint64_t, std::string>> errors = {
      {3, "text follows the closing quote"},
      {4, "column 2 (SiO2): \"NA\" is not a number"},
  };
  EXPECT_EQ(run.row_errors, errors);
  const auto output = records_of(run.output);
  ASSERT_EQ(output.size(), 5U);
  EXPECT_EQ(cell(output, 3, "error"), errors[1].second);
  EXPECT_EQ(cell(output, 3, "read_error"), errors[1].second);  // passed through as it is
  EXPECT_EQ(cell(output, 4, "solver"), "converged");
  const auto alone = records_of(run_table(table_of({good_rows[0]})).output);
  EXPECT_EQ(cell(output, 1, "Fe3_FeT_calc"), cell(alone, 1, "Fe3_FeT_calc"));
}

}  // namespace
}  // namespace meltredox::tables

namespace meltredox::tables {
namespace {

// The bytes of a UTF-8 text in UTF-16 little-endian, with its mark (characters below U+0800).
std::string utf16_le(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned code = static_cast<unsigned char>(text[i]);
    if (code >= 0xC0) {
      code = ((code & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
    }
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>(code >> 8);
  }
  return out;
}

TEST(CsvTable, AWindowsExportIsReadInItsEncodingAndAWorkbookRefused) {
  std::string utf8 = table_of(good_rows);
  utf8.replace(utf8.find("T_K"), 3, "T (K)");
  utf8.replace(0, 6, "séample");
  const testing::TableRun reference = run_table(utf8);
  std::string windows = utf8;
  windows.replace(1, 2, "\xE9");
  for (const std::size_t read : {std::size_t{1}, std::size_t{1} << 20}) {
    const testing::TableRun run = run_table(windows, {}, read);
    EXPECT_EQ(run.output, reference.output);
    EXPECT_EQ(run.notices.front(),
              "the input is not UTF-8: read as Windows-1252 (cp1252, in which Excel on Windows "
              "saves a CSV file)");
  }
  const testing::TableRun wide = run_table(utf16_le(utf8));
  EXPECT_EQ(wide.output, reference.output);
  EXPECT_EQ(wide.notices.front().substr(0, 25), "the input is UTF-16 (litt");
  // Found late, in the rows, it is said once as they come out.
  std::string late = table_of(good_rows);
  late.insert(late.find("\nworked fO2") + 1, "caf\xE9");
  CsvTableOptions small;
  small.chunk_rows = 1;
  const testing::TableRun run = run_table(late, small);
  // In the same place among the messages whatever the sizes of the reads.
  EXPECT_EQ(run_table(late, small, 1).notices, run.notices);
  EXPECT_EQ(std::count(run.notices.begin(), run.notices.end(),
                       "the input is not UTF-8: read as Windows-1252 (cp1252, in which Excel on "
                       "Windows saves a CSV file)"),
            1);
  EXPECT_NE(run.output.find("café"), std::string::npos);

  for (const std::string& workbook : {std::string("PK\x03\x04\x14\0\x06\0", 8),
                                      std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10)}) {
    try {
      run_table(workbook);
      ADD_FAILURE() << "a workbook is no table";
    } catch (const TableError& error) {
      EXPECT_NE(std::string(error.what()).find("a spreadsheet, not CSV text (a"), std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what())
                    .find("save it as CSV, or use meltredox.read_table or the web page"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace meltredox::tables

namespace meltredox::tables {
namespace {

// A table of good_rows in a European spreadsheet's form: semicolons, decimal commas.
std::string european(const std::vector<std::string>& rows, bool commas = true) {
  std::string text = table_of(rows);
  std::replace(text.begin(), text.end(), ',', ';');
  if (commas) {
    std::replace(text.begin(), text.end(), '.', ',');
  }
  return text;
}

// The results of a row: its cells after the table's own, numbers and texts.
std::vector<std::string> results_of(const std::vector<std::string>& row) {
  return std::vector<std::string>(row.begin() + input_columns, row.end());
}

// The same with the decimal commas of the numbers as points (the texts, which have blanks, kept).
std::vector<std::string> with_points(std::vector<std::string> cells) {
  for (std::string& cell : cells) {
    if (cell.find(' ') == std::string::npos) {
      std::replace(cell.begin(), cell.end(), ',', '.');
    }
  }
  return cells;
}

// The results are written with the input's decimal mark: a row whose cells read have decimal
// commas gets its numbers with commas, the same numbers as with points; the option sets one mark
// for every row, and a comma is never written where it would separate cells.
TEST(CsvTable, ResultsTakeTheDecimalMarkOfTheirRowsOrTheOptions) {
  const auto points = records_of(run_table(table_of(good_rows)).output);
  const auto commas = records_of(run_table(european(good_rows)).output, ';');
  ASSERT_EQ(commas.size(), points.size());
  EXPECT_EQ(commas[1][input_columns], "1,6191609804787046");
  for (std::size_t r = 1; r < points.size(); ++r) {
    EXPECT_EQ(with_points(results_of(commas[r])), results_of(points[r])) << r;
  }
  // A semicolon table with decimal points keeps them.
  const auto semicolon_points = records_of(run_table(european(good_rows, false)).output, ';');
  for (std::size_t r = 1; r < points.size(); ++r) {
    EXPECT_EQ(results_of(semicolon_points[r]), results_of(points[r])) << r;
  }

  // Row by row: commas, points, and whole numbers only (a point).
  const std::size_t header_size = european({}).size();
  const std::string whole = "whole,50,1,15,10,,,0,8,11,3,1,0,1,1473,1,0,";
  const std::string mixed = european({good_rows[0]}) +
                            european({good_rows[2]}, false).substr(header_size) +
                            european({whole}).substr(header_size);
  const auto by_row = records_of(run_table(mixed).output, ';');
  ASSERT_EQ(by_row.size(), 4U);
  EXPECT_EQ(by_row[1][input_columns], "1,6191609804787046");
  EXPECT_EQ(with_points(results_of(by_row[2])), results_of(by_row[2]));
  EXPECT_EQ(with_points(results_of(by_row[3])), results_of(by_row[3]));
  EXPECT_NE(results_of(by_row[3])[0].find('.'), std::string::npos);

  // One mark for every row.
  CsvTableOptions comma;
  ASSERT_EQ(comma.set(TableOption::decimal_mark, "comma"), "");
  const auto all_commas = records_of(run_table(mixed, comma).output, ';');
  for (std::size_t r = 1; r < all_commas.size(); ++r) {
    EXPECT_NE(results_of(all_commas[r])[0].find(','), std::string::npos) << r;
  }
  CsvTableOptions point;
  ASSERT_EQ(point.set(TableOption::decimal_mark, "point"), "");
  const auto all_points = records_of(run_table(european(good_rows), point).output, ';');
  for (std::size_t r = 1; r < points.size(); ++r) {
    EXPECT_EQ(results_of(all_points[r]), results_of(points[r])) << r;
  }
  // With six digits too.
  comma.digits = 6;
  EXPECT_EQ(records_of(run_table(european(good_rows), comma).output, ';')[1][input_columns],
            "1,61916");

  // Into a comma-separated output: points, and a comma asked for is refused before any row.
  CsvTableOptions to_commas;
  to_commas.output_separator = ',';
  const auto converted = records_of(run_table(european(good_rows), to_commas).output);
  EXPECT_EQ(results_of(converted[1]), results_of(points[1]));
  ASSERT_EQ(to_commas.set(TableOption::decimal_mark, ","), "");
  EXPECT_THROW(run_table(european(good_rows), to_commas), TableError);
  EXPECT_THROW(run_table(table_of(good_rows), comma), TableError);
}

}  // namespace
}  // namespace meltredox::tables
