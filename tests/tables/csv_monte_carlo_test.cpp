// The batch program's Monte Carlo columns: the same bytes for any threads, chunks and comment
// lines, nothing changed without draws, and another seed only within the sampling error.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "table_run.hpp"
#include "tables/csv_table.hpp"

namespace meltredox::tables {
namespace {

using testing::records_of;
using testing::run_table;

double number(const std::string& text) {
  double value = NAN;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

const std::string values_header =
    "sample,SiO2,TiO2,Al2O3,FeOT,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,Fe3_FeT,T_C,P_MPa,DFMQ";
const std::string errors_header =
    ",SiO2_Err,Al2O3_Err,FeOT_Err,MgO_Err,CaO_Err,Na2O_Err,H2O_sd_pct,Fe3_FeT_sd,T_C_sd,P_MPa_sd,"
    "DFMQ_sd";

// `rows` melt inclusions with microprobe errors, every third one's iron split at an offset,
// the others' fugacity from a measured Fe3+/ΣFe; some samples quoted.
std::vector<std::string> inclusions(int rows, bool with_errors = true) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> spread(0.92, 1.08);
  const double base[] = {49.5, 1.2, 16.0, 9.5, 0.18, 7.5, 11.5, 2.8, 0.6, 0.25, 2.5};
  std::vector<std::string> lines;
  char cell[64];
  for (int i = 0; i < rows; ++i) {
    std::string line = i % 5 == 0 ? "\"MI, " + std::to_string(i) + "\"" : "MI-" + std::to_string(i);
    for (const double wt : base) {
      std::snprintf(cell, sizeof cell, ",%.2f", wt * spread(random));
      line += cell;
    }
    const bool split = i % 3 == 0;
    std::snprintf(cell, sizeof cell, ",%s,%.0f,%.0f,%s", split ? "" : "0.2",
                  1100 + 100 * spread(random), 200 * spread(random), split ? "0.8" : "");
    line += cell;
    if (with_errors) {
      line += ",0.4,0.25,0.2,0.15,0.2,0.1,10,";
      line += split ? ",20,50,0.3" : "0.02,20,50,";
    }
    lines.push_back(line);
  }
  return lines;
}

std::string table_of(const std::vector<std::string>& rows, bool with_errors = true) {
  std::string table = values_header + (with_errors ? errors_header : "") + "\n";
  for (const std::string& row : rows) {
    table += row + "\n";
  }
  return table;
}

CsvTableOptions drawn(std::uint32_t draws, std::uint64_t seed = 1) {
  CsvTableOptions options;
  options.draws = draws;
  options.seed = seed;
  return options;
}

std::size_t column(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t c = 0; c < header.size(); ++c) {
    if (header[c] == name) {
      return c;
    }
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

TEST(BatchMonteCarlo, TheSameSeedGivesTheSameBytesForAnyThreadsChunksAndCommentLines) {
  const std::vector<std::string> rows = inclusions(40);
  const std::string table = table_of(rows);
  const testing::TableRun reference = run_table(table, drawn(300));
  ASSERT_EQ(reference.summary.failed_rows, 0U);
  const auto output = records_of(reference.output);
  ASSERT_EQ(output.size(), rows.size() + 1);
  EXPECT_EQ(output[0][column(output[0], "solver") - 1], "mc_failed");
  EXPECT_EQ(output[0][27], "Fe2O3_calc");
  EXPECT_EQ(output[0][27 + 18], "Fe3_FeT_calc_mean");
  for (const unsigned jobs : {1U, 3U, 15U}) {
    for (const std::size_t chunk_rows : {std::size_t{1}, std::size_t{7}, std::size_t{2048}}) {
      CsvTableOptions options = drawn(300);
      options.jobs = jobs;
      options.chunk_rows = chunk_rows;
      EXPECT_EQ(run_table(table, options, 4096).output, reference.output)
          << jobs << " threads, chunks of " << chunk_rows;
    }
  }
  // A row's number counts the data rows alone: comment and blank lines move no draw.
  std::string commented = values_header + errors_header + "\n# probe session 2\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    commented += rows[i] + (i % 9 == 4 ? "\n\n# recalibrated\n" : "\n");
  }
  EXPECT_EQ(run_table(commented, drawn(300)).output, reference.output);
}

// A table cut into parts at line ends, each part computed on its own with the header put before
// it and first_row = the data rows of the parts before it (count_data_rows, which skips the
// comments and blank lines as the table does), gives the whole table's draws.
TEST(BatchMonteCarlo, PartsNumberedByTheRowsBeforeThemGiveTheWholeTablesDraws) {
  const std::vector<std::string> rows = inclusions(30);
  const std::string header = values_header + errors_header + "\n";
  std::vector<std::string> parts(3);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string& part = parts[i < 7 ? 0 : i < 19 ? 1 : 2];
    part += (i % 4 == 1 ? "# session " + std::to_string(i) + "\n\n" : "") + rows[i] + "\n";
  }
  const testing::TableRun whole = run_table(header + parts[0] + parts[1] + parts[2], drawn(200));
  std::string joined;
  std::uint64_t first_row = 0;
  for (const std::string& part : parts) {
    CsvTableOptions options = drawn(200);
    options.first_row = first_row;
    const std::string output = run_table(header + part, options).output;
    joined += first_row == 0 ? output : output.substr(output.find('\n') + 1);
    first_row += count_data_rows(testing::read_from(header + part, 64));
  }
  EXPECT_EQ(first_row, rows.size());
  EXPECT_EQ(joined, whole.output);
}

TEST(BatchMonteCarlo, WithoutDrawsTheUncertaintyColumnsChangeNothing) {
  std::vector<std::string> rows = inclusions(12);
  rows[3].replace(rows[3].rfind(",,20,50,0.3"), 11, ",,20,n.d.,0.3");  // read only with draws
  const testing::TableRun plain = run_table(table_of(rows));
  EXPECT_EQ(plain.summary.failed_rows, 0U);
  EXPECT_EQ(plain.notices.back(),
            "the uncertainty columns are not drawn: --draws N propagates them");
  CsvTableOptions page;
  page.draws_hint = "the draws field propagates them";
  EXPECT_EQ(run_table(table_of(rows), page).notices.back(),
            "the uncertainty columns are not drawn: the draws field propagates them");
  const testing::TableRun bare = run_table(table_of(inclusions(12, false), false));
  const auto with_errors = records_of(plain.output);
  const auto without = records_of(bare.output);
  ASSERT_EQ(with_errors.size(), without.size());
  for (std::size_t i = 0; i < without.size(); ++i) {
    // The cells as read, then the same results: the eleven uncertainty columns sit between.
    const std::vector<std::string> results(with_errors[i].begin() + 27, with_errors[i].end());
    EXPECT_EQ(results, std::vector<std::string>(without[i].begin() + 16, without[i].end())) << i;
    EXPECT_EQ(std::vector<std::string>(with_errors[i].begin(), with_errors[i].begin() + 16),
              std::vector<std::string>(without[i].begin(), without[i].begin() + 16));
  }

  const testing::TableRun drawn_run = run_table(table_of(rows), drawn(10));
  ASSERT_EQ(drawn_run.row_errors.size(), 1U);
  EXPECT_EQ(drawn_run.row_errors[0].first, 5U);
  EXPECT_EQ(drawn_run.row_errors[0].second, "column 26 (P_MPa_sd): \"n.d.\" is not a number");
}

TEST(BatchMonteCarlo, AnotherSeedMovesTheStatisticsOnlyWithinTheirSamplingError) {
  constexpr std::uint32_t draws = 4000;
  const std::string table = table_of(inclusions(15));
  const auto one = records_of(run_table(table, drawn(draws, 1)).output);
  const auto two = records_of(run_table(table, drawn(draws, 2)).output);
  const std::vector<std::string>& header = one[0];
  const double n = draws;
  int differ = 0;
  int compared = 0;
  for (const std::string base :
       {"Fe3_FeT_calc", "Fe2O3_calc", "FeO_calc", "DNNO_calc", "DFMQ_calc", "logfO2"}) {
    const std::size_t mean = column(header, base + "_mean");
    const std::size_t sd = column(header, base + "_sd");
    const std::size_t median = column(header, base + "_p50");
    for (std::size_t i = 1; i < one.size(); ++i) {
      const double s = number(one[i][sd]);
      if (s == 0.0) {
        continue;  // the row's own offset, exact
      }
      ++compared;
      // Five standard errors of the difference of two independent estimates.
      EXPECT_LE(std::abs(number(one[i][mean]) - number(two[i][mean])), 5 * s * std::sqrt(2 / n))
          << base << " row " << i;
      EXPECT_LE(std::abs(s - number(two[i][sd])), 5 * s * std::sqrt(1 / n)) << base << " " << i;
      EXPECT_LE(std::abs(number(one[i][median]) - number(two[i][median])),
                5 * 1.2533 * s * std::sqrt(2 / n))
          << base << " row " << i;
      differ += one[i][mean] != two[i][mean] ? 1 : 0;
    }
  }
  EXPECT_GT(compared, 60);
  EXPECT_EQ(differ, compared);  // the last digits do change
}

}  // namespace
}  // namespace meltredox::tables
