/*
 * Feeds cells to a CSV writer and checks the exact bytes or parsed records that come out. Each
 * test hands the writer a callback that appends every chunk to a string, so how the output is
 * split cannot affect the result. The string is compared only after end_row and flush.
 */
#include "tables/csv_writer.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>

#include "table_run.hpp"

namespace meltredox::tables {
namespace {

TEST(CsvWriter, QuotesOnlyCellsThatNeedIt) {
  std::string out;
  CsvWriter writer([&](const char* data, std::size_t size) { out.append(data, size); });
  writer.text("plain");
  writer.text("Etna, 2001");
  writer.text("say \"hi\"");
  writer.text("two\nlines");
  writer.text("cr\r");
  writer.text(" spaced ");
  writer.empty();
  writer.end_row();
  // Position decides: "#1" opens its row and gets quotes, while "#2" as second cell stays bare.
  writer.text("#1");  // not to be read back as a comment
  writer.text("#2");
  writer.end_row();
  writer.number(-0.0);
  writer.number(1e-7);
  writer.number(std::numeric_limits<double>::quiet_NaN());  // no value: an empty cell
  // The string goes out unquoted, so its comma splits it into two columns.
  writer.cells("a,b");
  writer.end_row();
  writer.flush();
  EXPECT_EQ(out,
            "plain,\"Etna, 2001\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\", spaced ,\n"
            "\"#1\",#2\n"
            "-0,1e-07,,a,b\n");
}

TEST(CsvWriter, SeparatorAndDigits) {
  std::string out;
  CsvWriter writer([&](const char* data, std::size_t size) { out.append(data, size); }, ';', 6);
  writer.text("a;b");
  writer.text("c,d");
  writer.number(1.6191609804787046);
  writer.number(8.0);
  writer.end_row();
  writer.flush();
  EXPECT_EQ(out, "\"a;b\";c,d;1.61916;8\n");
}

TEST(CsvWriter, CellsLongerThanTheBufferArriveWhole) {
  std::string out;
  CsvWriter writer([&](const char* data, std::size_t size) { out.append(data, size); }, ',', 0, 16);
  const std::string long_cell(1000, 'x');
  // The 500 quotes double when written, so this cell far exceeds the 16 given as buffer size.
  const std::string long_quoted = std::string(500, '"') + "," + std::string(500, 'y');
  writer.text(long_cell);
  writer.text(long_quoted);
  for (int i = 0; i < 100; ++i) {
    writer.number(0.1 * i);
  }
  writer.end_row();
  writer.flush();

  const auto records = testing::records_of(out);
  ASSERT_EQ(records.size(), 1U);
  ASSERT_EQ(records[0].size(), 102U);
  EXPECT_EQ(records[0][0], long_cell);
  EXPECT_EQ(records[0][1], long_quoted);
  // Index 101 is two text cells plus i = 99, expected in to_chars' shortest round-trip form.
  char expected[64];
  EXPECT_EQ(records[0][101],
            std::string(expected, std::to_chars(expected, expected + 64, 0.1 * 99).ptr));
}

}  // namespace
}  // namespace meltredox::tables
