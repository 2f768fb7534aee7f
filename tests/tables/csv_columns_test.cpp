/*
 * These tests check that a CSV table read into typed columns agrees with what a batch run makes of
 * the same text. Inputs are built in memory and handed over through a read callback, so a test can
 * choose how the bytes arrive. Header names decide a column's kind, and the kind decides whether a
 * cell becomes a double or stays text. The remaining tests compare readings on one and several
 * threads and bound how much of an endless line is consumed.
 */
#include "tables/csv_columns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "table_run.hpp"

namespace meltredox::tables {
namespace {

using testing::read_from;
using testing::run_table;

// Near misses matter here: Cr2O3_Liq looks like an oxide column yet stays text, as does error,
// while read_error has a kind of its own.
TEST(CsvColumns, EachColumnIsReadAsWhatItsHeaderNames) {
  const struct {
    const char* header;
    ColumnKind kind;
  } cases[] = {
      {"SiO2_Liq", ColumnKind::quantity},   {"T (°C)", ColumnKind::quantity},
      {"T", ColumnKind::quantity},  // a temperature without its unit: refused later
      {"SiO2_sd", ColumnKind::number},      {"FeOt_Liq_Err", ColumnKind::number},
      {"Fe3_FeT_calc", ColumnKind::number}, {"dfmq_calc_p84", ColumnKind::number},
      {"Fe3_FeT_KC91", ColumnKind::number}, {"mc_failed", ColumnKind::number},
      {"logfO2_calc", ColumnKind::number},  {"read_error", ColumnKind::refusals},
      {"sample", ColumnKind::text},         {"Cr2O3_Liq", ColumnKind::text},
      {"error", ColumnKind::text},          {"solver", ColumnKind::text},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(column_kind(c.header), c.kind) << c.header;
  }
  // The lower rank is read first, so it settles which bad cell a row is refused for; SIZE_MAX
  // marks a column that is not read.
  EXPECT_LT(read_rank("SiO2"), read_rank("T_C"));
  EXPECT_EQ(read_rank("sample"), SIZE_MAX);
}

// The same table read by a run (the batch program) and into columns (read_table).
TEST(CsvColumns, RowsAreRefusedWithARunsReasonsAndOtherColumnsStayText) {
  // Row 0 is the only one without a fault. Rows 1 to 5 yield one error each, so row_errors[k]
  // belongs to row k + 1.
  const std::string table =
      "sample,T_C,SiO2,Al2O3,MgO,CaO,Na2O,FeOT,P_kbar,DFMQ,SiO2_sd,read_error\n"
      "007,1200,50.1,15,8,11,2.5,10,1,0,0.5,\n"
      "12345678901234567890,NA,n.d.,15,8,11,2.5,10,1,0,n.d.,\n"  // SiO2's reason, read first
      "short,1200,50,15\n"
      "\"bad\"x,1200,50,15,8,11,2.5,10,1,0,0.5,\n"
      "kept,1200,50,15,8,11,2.5,10,1,0,,refused before\n"
      ",1200,50,15,bdl,11,2.5,10,1,0,0.5,\n";
  const CsvColumns read = read_csv_columns(read_from(table));
  ASSERT_EQ(read.rows, 6U);
  const CsvColumns::Column& sample = read.columns[0];
  EXPECT_EQ(sample.kind, ColumnKind::text);
  // As numbers, 007 would lose its zeros and the 20-digit name its last digits, since a double
  // holds about 17.
  EXPECT_EQ(sample.text_at(0), "007");
  EXPECT_EQ(sample.text_at(1), "12345678901234567890");
  EXPECT_EQ(sample.text_rows.back(), 4U);  // the last row's empty name: no text
  const CsvColumns::Column& silica = read.columns[2];
  EXPECT_EQ(silica.numbers[0], 50.1);
  // A refused quantity leaves NaN in its slot, which keeps later rows at their own index; the
  // reason goes to row_errors.
  EXPECT_TRUE(std::isnan(silica.numbers[1]));
  EXPECT_FALSE(silica.has_text());
  const CsvColumns::Column& spread = read.columns[10];
  // Text is stored sparsely: text_rows names the row and text_at counts stored texts, so
  // text_at(0) is row 1's cell.
  EXPECT_EQ(spread.text_rows, std::vector<std::uint64_t>{1});  // kept: read with draws only
  EXPECT_EQ(spread.text_at(0), "n.d.");

  const testing::TableRun run = run_table(table);
  ASSERT_EQ(read.row_errors.size(), run.row_errors.size());
  for (std::size_t k = 0; k < run.row_errors.size(); ++k) {
    EXPECT_EQ(read.row_errors[k].second, run.row_errors[k].second);
  }
  EXPECT_EQ(read.row_errors[0].first, 1U);
  EXPECT_EQ(read.row_errors[0].second, "column 3 (SiO2): \"n.d.\" is not a number");
  EXPECT_EQ(read.row_errors[2].second,
            "text follows the closing quote of a cell (a stray "
            "quote?); read on at the next line");
  EXPECT_EQ(read.row_errors[3].second, "refused before");
  EXPECT_EQ(read.row_errors[4].second, "column 5 (MgO): \"bdl\" is not a number");
}

TEST(CsvColumns, AnyNumberOfThreadsReadsTheSameColumns) {
  std::mt19937_64 random(7);
  std::string table = "sample,SiO2,MgO,note\n";
  for (int row = 0; row < 20000; ++row) {
    // Picks 0, 1 and 2 each hit about one row in 50: a bad number, an unclosed quote and an empty
    // note. The first two cost the row, giving roughly 800 errors in 20000 rows.
    const auto pick = random() % 50;
    // Appended one by one: GCC 12 sees an overlap in a chain of + (-Wrestrict, a false alarm).
    table += 'S';
    table += std::to_string(row);
    table += ',';
    table += pick == 0 ? "n.d." : std::to_string(row % 97);
    table += pick == 1 ? ",\"9," : ",1.25,";
    table += pick == 2 ? "\n" : "x\n";
  }
  const CsvColumns one = read_csv_columns(read_from(table, 4096), 0, table.size(), {}, 1);
  const CsvColumns many = read_csv_columns(read_from(table, 4096), 0, 0, {}, 8);
  ASSERT_EQ(one.rows, 20000U);
  EXPECT_EQ(many.rows, one.rows);
  EXPECT_EQ(many.row_errors, one.row_errors);
  // Guards against a vacuous pass in which the damage never reached the reader.
  EXPECT_GT(one.row_errors.size(), 500U);
  for (std::size_t c = 0; c < one.columns.size(); ++c) {
    const std::vector<double>& numbers = one.columns[c].numbers;
    ASSERT_EQ(many.columns[c].numbers.size(), numbers.size());
    // Bytes are compared because NaN is unequal to itself; the empty test keeps a possibly null
    // data() away from memcmp.
    EXPECT_TRUE(numbers.empty() || std::memcmp(many.columns[c].numbers.data(), numbers.data(),
                                               numbers.size() * sizeof(double)) == 0);
    EXPECT_EQ(many.columns[c].text, one.columns[c].text);
    EXPECT_EQ(many.columns[c].text_rows, one.columns[c].text_rows);
    EXPECT_EQ(many.columns[c].text_ends, one.columns[c].text_ends);
  }
}

TEST(CsvColumns, ALineThatNeverEndsIsRefusedOnceItPassesTheLongestRow) {
  for (const std::string head : {"", "SiO2,MgO\n"}) {
    std::uint64_t given = 0;
    const auto endless = [&](char* buffer, std::size_t capacity) {
      std::memset(buffer, 'x', capacity);
      given += capacity;
      return capacity;
    };
    std::string start = head;
    // Serves the header first, in pieces if the buffer is small, then x's without a line end.
    ReadBytes read = [&](char* buffer, std::size_t capacity) -> std::size_t {
      if (!start.empty()) {
        const std::size_t size = std::min(capacity, start.size());
        std::memcpy(buffer, start.data(), size);
        start.erase(0, size);
        return size;
      }
      return endless(buffer, capacity);
    };
    try {
      read_csv_columns(read);
      // Needed because a normal return would otherwise skip the catch block and its check.
      FAIL() << "an endless line was read";
    } catch (const TableError& error) {
      EXPECT_EQ(std::string(error.what()),
                "line " + std::string(head.empty() ? "1" : "2") +
                    " is longer than the 1048576 bytes a line may have: the input is not read "
                    "further (is it a table?)");
    }
    // Allows up to 4 MiB of filler for a 1 MiB limit, leaving room for buffering while proving
    // that reading stops.
    EXPECT_LT(given, 4 * CsvReader::max_record_bytes);
  }
}

}  // namespace
}  // namespace meltredox::tables
