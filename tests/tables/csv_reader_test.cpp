#include "tables/csv_reader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "table_run.hpp"

namespace meltredox::tables {
namespace {

using testing::read_from;

struct Record {
  std::uint64_t line;
  std::vector<std::string> cells;  // of a faulty record: its first line split at separators
  RecordFault fault = RecordFault::none;
  RecordKind kind = RecordKind::row;

  friend bool operator==(const Record&, const Record&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Record& r) {
    out << "line " << r.line << " fault " << static_cast<int>(r.fault) << " kind "
        << static_cast<int>(r.kind) << ":";
    for (const std::string& cell : r.cells) {
      out << " [" << cell << "]";
    }
    return out;
  }
};

std::vector<Record> read_all(const std::string& input, std::size_t record_bytes,
                             std::size_t chunk = 1 << 20, char separator = ',') {
  CsvReader reader(read_from(input, chunk), separator, record_bytes);
  std::vector<Record> records;
  CsvRecord record;
  std::uint64_t lines = 0;
  while (reader.next(record)) {
    const std::vector<std::string_view>& cells = record.cells();
    records.push_back({record.line, {cells.begin(), cells.end()}, record.fault, record.kind});
    EXPECT_EQ(record.line, lines + 1) << "every line belongs to one record";
    lines += record.lines;
  }
  return records;
}

constexpr auto fault = [](std::uint64_t line, std::vector<std::string> cells, RecordFault why) {
  return Record{line, std::move(cells), why};
};
constexpr auto blank = [](std::uint64_t line, std::vector<std::string> cells) {
  return Record{line, std::move(cells), RecordFault::none, RecordKind::blank};
};
constexpr auto comment = [](std::uint64_t line, std::vector<std::string> cells) {
  return Record{line, std::move(cells), RecordFault::none, RecordKind::comment};
};

struct Case {
  const char* name;
  std::string input;
  std::vector<Record> records;
};

// Every case is read with record limits from just big enough for its longest record (records
// cross refills, and CR LF or a doubled quote are split between two reads) to the default,
// and with reads of a few bytes at a time.
const std::vector<Case> cases = {
    {"plain lines", "a,b,c\n1,2,3\n", {{1, {"a", "b", "c"}}, {2, {"1", "2", "3"}}}},
    {"no final line end", "a,b\n1,2", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    {"CR LF", "a,b\r\n1,2\r\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    {"lone CR", "a,b\r1,2\r", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
    {"mixed line ends", "a\r\nb\nc\rd", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}, {4, {"d"}}}},
    {"empty cells", ",a,,\n", {{1, {"", "a", "", ""}}}},
    {"blank lines",
     "a\n\n ,, \nb\n",
     {{1, {"a"}}, blank(2, {""}), blank(3, {" ", "", " "}), {4, {"b"}}}},
    {"comment lines, quotes and all",
     "# \"note\nSiO2\n#x,\"y\r\n1\n",
     {comment(1, {"# \"note"}), {2, {"SiO2"}}, comment(3, {"#x", "\"y"}), {4, {"1"}}}},
    {"byte-order mark", "\xEF\xBB\xBFSiO2,T_K\n", {{1, {"SiO2", "T_K"}}}},
    {"quoted comma", "\"Etna, 2001\",5\n", {{1, {"Etna, 2001", "5"}}}},
    {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{1, {"say \"hi\"", "\""}}}},
    {"quoted line ends count as lines",
     "\"two\nlines\",x\r\n\"three\r\nlines\rhere\",y\nz\n",
     {{1, {"two\nlines", "x"}}, {3, {"three\r\nlines\rhere", "y"}}, {6, {"z"}}}},
    {"empty quoted cell", "\"\",a\n", {{1, {"", "a"}}}},
    {"quote inside an unquoted cell is text", "5\" core,b\n", {{1, {"5\" core", "b"}}}},
    // A faulty record costs its first line only: the reader goes on at the next.
    {"text after a closing quote",
     "\"a\"b,c\nd\n",
     {fault(1, {"\"a\"b", "c"}, RecordFault::text_after_quote), {2, {"d"}}}},
    {"a stray quote swallows nothing",
     "h,n\n\"A,50\nB,51\nC,\"52\"x\nD,53\n",
     {{1, {"h", "n"}},
      fault(2, {"\"A", "50"}, RecordFault::text_after_quote),
      {3, {"B", "51"}},
      fault(4, {"C", "\"52\"x"}, RecordFault::text_after_quote),
      {5, {"D", "53"}}}},
    {"unclosed quote",
     "a\n\"b,c\nd\n",
     {{1, {"a"}}, fault(2, {"\"b", "c"}, RecordFault::unclosed_quote), {3, {"d"}}}},
};

TEST(CsvReader, ReadsRecordsWhateverTheBufferAndReadSizes) {
  for (const Case& c : cases) {
    for (const std::size_t limit :
         {std::size_t{24}, std::size_t{25}, std::size_t{47}, CsvReader::max_record_bytes}) {
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
        EXPECT_EQ(read_all(c.input, limit, chunk), c.records)
            << c.name << ", limit " << limit << ", reads of " << chunk;
      }
    }
  }
}

TEST(CsvReader, SeparatorIsFoundFromTheHeaderLine) {
  const auto separator_of = [](const std::string& input) {
    CsvReader reader(read_from(input, 2));
    CsvRecord record;
    reader.next(record);
    return reader.separator();
  };
  EXPECT_EQ(separator_of("SiO2;T_C;P_kbar\n50,2;1200;1\n"), ';');
  EXPECT_EQ(separator_of("# comment, with, commas\n\nSiO2\tT_C\tP_kbar\n"), '\t');
  EXPECT_EQ(separator_of("\"a;b\",SiO2,T_C\n"), ',');
  EXPECT_EQ(separator_of("SiO2\n"), ',');
  EXPECT_EQ(separator_of(""), ',');
  // A line of empty cells above the header, in another separator, decides nothing.
  EXPECT_EQ(separator_of("\t\t\t\nSiO2,T_C,P_kbar\n"), ',');
  EXPECT_EQ(separator_of(";\r\n \nSiO2,T_C,P_kbar\n"), ',');
  EXPECT_EQ(separator_of(",,,\n# note\nSiO2;T_C;P_kbar\n"), ';');
  EXPECT_EQ(separator_of(";;\nSiO2\tT_C\tP_kbar\n"), '\t');
  const std::vector<Record> records = read_all("a;\"b;c\"\n50,2;1\n", 1 << 20, 1, ';');
  const std::vector<Record> expected = {{1, {"a", "b;c"}}, {2, {"50,2", "1"}}};
  EXPECT_EQ(records, expected);
}

TEST(CsvReader, LinesOfSeparatorsAboveTheHeaderAreBlankWhateverTheSeparator) {
  // Above the header, a line of any separators is blank; below it, only one of the table's own.
  const auto records_of = [](const std::string& input) {
    CsvReader reader(read_from(input, 2));
    std::vector<Record> records;
    CsvRecord record;
    while (reader.next(record)) {
      const std::vector<std::string_view>& cells = record.cells();
      records.push_back({record.line, {cells.begin(), cells.end()}, record.fault, record.kind});
    }
    return records;
  };
  EXPECT_EQ(records_of("\t;\t\n;\nSiO2,T_C\n;\n\t,\n"),
            (std::vector<Record>{blank(1, {"\t;\t"}),
                                 blank(2, {";"}),
                                 {3, {"SiO2", "T_C"}},
                                 {4, {";"}},
                                 blank(5, {"\t", ""})}));
}

TEST(CsvReader, RecordLimitsAreExact) {
  // A row of exactly the limit is read; a line one byte longer ends the reading, by name, as
  // soon as the buffer holds more than the limit: its end may never come.
  const std::string exact(64, 'x');
  EXPECT_EQ(read_all(exact + "\r\nz\n", 64), (std::vector<Record>{{1, {exact}}, {2, {"z"}}}));
  struct Long {
    std::string input;
    std::uint64_t line;
  };
  for (const Long& c : {Long{exact + "y\nz\n", 1}, Long{"a\n" + std::string(500, 'w') + "\nz\n", 2},
                        Long{"a\n#" + exact + "\n", 2}, Long{"\"" + exact + "\",b\n", 1},
                        Long{"a\n\n" + exact + "yz", 3}}) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      try {
        read_all(c.input, 64, chunk);
        ADD_FAILURE() << "read whole: " << c.input;
      } catch (const TableError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "line " + std::to_string(c.line) +
                      " is longer than the 64 bytes a line may have: the input is not read "
                      "further (is it a table?)");
      }
    }
  }
  // A line that never ends is not read to its end: the reading stops within the buffer.
  std::size_t given = 0;
  CsvReader endless(
      [&given](char* buffer, std::size_t capacity) {
        std::memset(buffer, 0, capacity);
        given += capacity;
        return capacity;
      },
      ',', 4096);
  CsvRecord record;
  EXPECT_THROW(endless.next(record), TableError);
  EXPECT_LE(given, 4096U + 2U);

  // A comment of the limit, its CR LF read one byte at a time: read, not waited on for ever.
  const std::vector<Record> comment_lines = read_all("#" + std::string(63, 'c') + "\r\nz\n", 64, 1);
  ASSERT_EQ(comment_lines.size(), 2U);
  EXPECT_EQ(comment_lines[1], (Record{2, {"z"}}));

  // A quoted cell over more lines than a record may span is a stray quote: one row lost.
  std::string lines = "\"open";
  for (std::uint64_t i = 0; i < CsvReader::max_record_lines + 5; ++i) {
    lines += "\nr" + std::to_string(i);
  }
  lines += "\"\n";
  const std::vector<Record> records = read_all(lines, 1 << 20, 4096);
  ASSERT_EQ(records.size(), CsvReader::max_record_lines + 6);
  EXPECT_EQ(records[0].fault, RecordFault::too_many_lines);
  EXPECT_EQ(records[1], (Record{2, {"r0"}}));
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
  EXPECT_FALSE(record.unquoted);
  EXPECT_FALSE(reader.next(record));
  EXPECT_EQ(reader.bytes_consumed(), 16U);
}

TEST(CsvReader, EmptyInputHasNoRecords) {
  EXPECT_TRUE(read_all("", 16).empty());
  EXPECT_TRUE(read_all("\xEF\xBB\xBF", 16).empty());
}

}  // namespace
}  // namespace meltredox::tables
