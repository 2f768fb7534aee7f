/*
 * Checks how CSV text is cut into records, with their line numbers and faults. read_all drives a
 * CsvReader until next returns false and copies what it finds into plain Record values, which are
 * compared whole with the expected ones. The same inputs run through several buffer and read
 * sizes, since the result must not depend on where a refill falls. The remaining tests cover
 * records longer than the buffer, the text kept for unquoted records, and input without records.
 */
#include "batch/csv_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_run.hpp"

namespace meltredox::batch {
namespace {

using testing::read_from;

// Owns its cells as strings, since CsvRecord hands out string_views and read_all reuses one
// CsvRecord for the whole input.
struct Record {
  std::uint64_t line;
  std::vector<std::string> cells;  // {} with a fault
  // The default lets sound records in the tables below be written with just a line and cells.
  RecordFault fault = RecordFault::none;

  friend bool operator==(const Record&, const Record&) = default;
  // GoogleTest prints a mismatch through this operator; the brackets make empty cells and stray
  // blanks visible.
  friend std::ostream& operator<<(std::ostream& out, const Record& r) {
    out << "line " << r.line << " fault " << static_cast<int>(r.fault) << ":";
    for (const std::string& cell : r.cells) {
      out << " [" << cell << "]";
    }
    return out;
  }
};

std::vector<Record> read_all(const std::string& input, std::size_t buffer_size,
                             std::size_t chunk = 1 << 20) {
  CsvReader reader(read_from(input, chunk), buffer_size);
  std::vector<Record> records;
  CsvRecord record;
  // A faulty record also makes next return true, so the loop goes on to the records after it;
  // false means the input has ended.
  while (reader.next(record)) {
    const std::vector<std::string_view>& cells = record.cells();
    records.push_back({record.line, {cells.begin(), cells.end()}, record.fault});
  }
  return records;
}

struct Case {
  const char* name;
  std::string input;
  std::vector<Record> records;
};

// Every case is read with buffers from just big enough for its longest record (records cross
// refills, and CR LF or a doubled
// quote are split between two reads) to the default, and with reads of a few bytes at a time.
const std::vector<Case> cases = {
    {"plain lines", "a,b,c\n1,2,3\n", {{1, {"a", "b", "c"}}, {2, {"1", "2", "3"}}}},
    {"no final line end", "a,b\n1,2", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    {"CR LF", "a,b\r\n1,2\r\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    {"lone CR", "a,b\r1,2\r", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    {"mixed line ends", "a\r\nb\nc\rd", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}, {4, {"d"}}}},
    {"empty cells", ",a,,\n", {{1, {"", "a", "", ""}}}},
    {"blank line", "a\n\nb\n", {{1, {"a"}}, {2, {""}}, {3, {"b"}}}},
    {"byte-order mark", "\xEF\xBB\xBFSiO2,T_K\n", {{1, {"SiO2", "T_K"}}}},
    {"quoted comma", "\"Etna, 2001\",5\n", {{1, {"Etna, 2001", "5"}}}},
    {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{1, {"say \"hi\"", "\""}}}},
    {"quoted line ends count as lines",
     "\"two\nlines\",x\r\n\"three\r\nlines\rhere\",y\nz\n",
     {{1, {"two\nlines", "x"}}, {3, {"three\r\nlines\rhere", "y"}}, {6, {"z"}}}},
    {"empty quoted cell", "\"\",a\n", {{1, {"", "a"}}}},
    {"quote inside an unquoted cell is text", "5\" core,b\n", {{1, {"5\" core", "b"}}}},
    {"text after a closing quote",
     "\"a\"b,c\nd\n",
     {{1, {}, RecordFault::text_after_quote}, {2, {"d"}}}},
    {"unclosed quote", "a\n\"b,c\nd\n", {{1, {"a"}}, {2, {}, RecordFault::unclosed_quote}}},
};

TEST(CsvReader, ReadsRecordsWhateverTheBufferAndReadSizes) {
  for (const Case& c : cases) {
    // The odd sizes 33 and 47 move the refill points, so that a boundary falls on other characters
    // than with 32.
    for (const std::size_t buffer :
         {std::size_t{32}, std::size_t{33}, std::size_t{47}, CsvReader::default_buffer_size}) {
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
        EXPECT_EQ(read_all(c.input, buffer, chunk), c.records)
            << c.name << ", buffer " << buffer << ", reads of " << chunk;
      }
    }
  }
}

TEST(CsvReader, TooLongARecordIsSkippedToTheNextLine) {
  const std::string input = "a,b\n" + std::string(100, 'x') + ",y\nc,d\n";
  const std::vector<Record> expected = {
      {1, {"a", "b"}}, {2, {}, RecordFault::too_long}, {3, {"c", "d"}}};
  EXPECT_EQ(read_all(input, 32), expected);
  // A quoted cell too long for the buffer, over two lines: the skip still counts them.
  const std::string quoted = "\"" + std::string(40, 'q') + "\n" + std::string(40, 'q') + "\"\nz\n";
  const std::vector<Record> after_quoted = {{1, {}, RecordFault::too_long}, {3, {"z"}}};
  EXPECT_EQ(read_all(quoted, 64), after_quoted);
}

TEST(CsvReader, UnquotedRecordsKeepTheirTextForCopying) {
  CsvReader reader(read_from("a,b\r\n\"c\",d\ne,\"\"\n"));
  CsvRecord record;
  ASSERT_TRUE(reader.next(record));
  EXPECT_TRUE(record.unquoted);
  EXPECT_EQ(record.text, "a,b");  // without the CR LF
  ASSERT_TRUE(reader.next(record));
  EXPECT_FALSE(record.unquoted);
  ASSERT_TRUE(reader.next(record));
  // An empty quoted cell is enough to make the record count as quoted, even though its value is
  // empty.
  EXPECT_FALSE(record.unquoted);
  EXPECT_FALSE(reader.next(record));
  // The three lines take 5, 6 and 5 bytes, with the CR LF counted as two.
  EXPECT_EQ(reader.bytes_consumed(), 16U);
}

TEST(CsvReader, EmptyInputHasNoRecords) {
  EXPECT_TRUE(read_all("", 16).empty());
  EXPECT_TRUE(read_all("\xEF\xBB\xBF", 16).empty());
}

}  // namespace
}  // namespace meltredox::batch
