#include "tables/split_points.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "table_run.hpp"
#include "tables/chunk.hpp"

namespace meltredox::tables {
namespace {

using testing::read_from;
using testing::TableRun;

// A run of a whole table or of parts, or the reason it was refused.
struct Outcome {
  TableRun run;
  std::string refusal;
};

Outcome outcome_of(const std::string& input, const CsvTableOptions& options) {
  try {
    return {testing::run_table(input, options, 4096), {}};
  } catch (const TableError& error) {
    return {{}, error.what()};
  }
}

auto summary_fields(const TableSummary& s) {
  return std::tuple(s.lines, s.header_lines, s.rows, s.row_lines, s.failed_rows, s.warned_rows,
                    s.comment_lines, s.blank_lines, s.zero_fraction_rows);
}

TableSplit split_of(const std::string& input, SplitOptions options, std::size_t read_chunk) {
  options.size = input.size();
  return split_points(read_from(input, read_chunk), options);
}

// The parts of `split` computed apart, and joined as a front end joins them: the first part's
// output whole and the others' without their header, their row errors in the input's lines, their
// counts added up (the header once), the notices of the first part, the one of a count at the end
// from all of them. Every part after the first must say what the first said of the header.
Outcome joined_run(const std::string& input, const TableSplit& split, CsvTableOptions options) {
  Outcome joined;
  TableSummary& total = joined.run.summary;
  std::vector<std::string> header_notices;
  for (std::size_t k = 0; k < split.parts.size(); ++k) {
    const TablePart& part = split.parts[k];
    const std::string bytes = input.substr(part.bytes.begin, part.bytes.end - part.bytes.begin);
    options.first_row = part.first_row;
    Outcome one = outcome_of(k == 0 ? bytes : split.header + bytes, options);
    if (!one.refusal.empty()) {
      EXPECT_TRUE(k == 0 || one.refusal == joined.refusal) << "part " << k << ": " << one.refusal;
      joined.refusal = one.refusal;
      continue;
    }
    TableRun& run = one.run;
    const std::uint64_t zero_fractions = run.summary.zero_fraction_rows;
    if (zero_fractions > 0) {
      EXPECT_EQ(run.notices.back(), zero_fraction_notice(zero_fractions));
      run.notices.pop_back();
    }
    if (k == 0) {
      header_notices = run.notices;
      joined.run.output = run.output;
    } else {
      EXPECT_EQ(run.notices, header_notices) << "part " << k;
      CsvReader output(read_from(run.output), split.separator);
      CsvRecord record;
      EXPECT_TRUE(output.next(record));
      joined.run.output += run.output.substr(output.bytes_consumed());
      run.summary.lines -= run.summary.header_lines;
      run.summary.header_lines = 0;
    }
    EXPECT_EQ(run.summary.rows, part.rows) << "part " << k;
    for (const auto& [line, reason] : run.row_errors) {
      joined.run.row_errors.emplace_back(input_line(split, k, line), reason);
    }
    total.lines += run.summary.lines;
    total.header_lines += run.summary.header_lines;
    total.rows += run.summary.rows;
    total.row_lines += run.summary.row_lines;
    total.failed_rows += run.summary.failed_rows;
    total.warned_rows += run.summary.warned_rows;
    total.comment_lines += run.summary.comment_lines;
    total.blank_lines += run.summary.blank_lines;
    total.zero_fraction_rows += run.summary.zero_fraction_rows;
  }
  joined.run.notices = header_notices;
  if (total.zero_fraction_rows > 0) {
    joined.run.notices.push_back(zero_fraction_notice(total.zero_fraction_rows));
  }
  return joined;
}

// The parts lie end to end over the input, numbered on from one another, each with a row.
void expect_tiled(const TableSplit& split, std::uint64_t size, std::uint64_t rows) {
  ASSERT_FALSE(split.parts.empty());
  EXPECT_EQ(split.parts.front().bytes.begin, 0U);
  EXPECT_EQ(split.parts.front().first_line, 1U);
  EXPECT_EQ(split.parts.back().bytes.end, size);
  std::uint64_t row = 0;
  for (std::size_t k = 0; k < split.parts.size(); ++k) {
    const TablePart& part = split.parts[k];
    EXPECT_EQ(part.first_row, row) << "part " << k;
    EXPECT_TRUE(k == 0 || (part.rows > 0 && part.bytes.begin == split.parts[k - 1].bytes.end))
        << "part " << k;
    row += part.rows;
  }
  EXPECT_EQ(row, rows);
}

// Whatever the cut, the parts joined are the whole run: output, row errors in the input's lines,
// notices, counts and refusal.
void expect_parts_give_the_whole(const std::string& name, const std::string& input,
                                 CsvTableOptions options = {}, std::size_t record_bytes = 0,
                                 bool splits = true) {
  if (record_bytes > 0) {
    options.record_bytes = record_bytes;
  }
  const Outcome whole = outcome_of(input, options);
  std::size_t most_parts = 1;
  std::vector<SplitOptions> cuts;
  for (const std::size_t parts : {2, 3, 5, 8, 13, 40}) {
    cuts.push_back({.parts = parts});
  }
  for (const std::uint64_t rows : {1, 2, 7}) {
    cuts.push_back({.rows_per_part = rows});
  }
  for (SplitOptions& cut : cuts) {
    cut.separator = options.separator;
    cut.record_bytes = options.record_bytes;
    const std::string how = name + ", " +
                            (cut.rows_per_part > 0 ? std::to_string(cut.rows_per_part) + " rows"
                                                   : std::to_string(cut.parts) + " parts");
    // Small reads make the reader refill its buffer inside records, as a large file does.
    const TableSplit split = split_of(input, cut, cut.parts == 5 ? 7 : 1 << 16);
    if (whole.refusal.empty()) {
      expect_tiled(split, input.size(), whole.run.summary.rows);
    }
    const Outcome joined = joined_run(input, split, options);
    EXPECT_EQ(joined.refusal, whole.refusal) << how;
    EXPECT_EQ(joined.run.output, whole.run.output) << how;
    EXPECT_EQ(joined.run.row_errors, whole.run.row_errors) << how;
    EXPECT_EQ(joined.run.notices, whole.run.notices) << how;
    EXPECT_EQ(summary_fields(joined.run.summary), summary_fields(whole.run.summary)) << how;
    most_parts = std::max(most_parts, split.parts.size());
  }
  if (whole.refusal.empty() && whole.run.summary.rows > 3) {
    EXPECT_EQ(most_parts > 1, splits) << name;
  }
}

// Melt inclusions with uncertainties, for the draws.
const std::string inclusion_header =
    "sample,SiO2,SiO2_sd,TiO2,Al2O3,Al2O3_sd_pct,FeOT,FeOT_sd,MgO,CaO,Na2O,K2O,H2O,H2O_sd_pct,"
    "Fe3_FeT,Fe3_FeT_sd,T_C,T_C_sd,P_kbar";

std::string inclusion_cells(int i) {
  std::ostringstream cells;
  const double f = (i * 37 % 101) / 100.0;
  cells << 48 + 3 * f << ",0.4,1.2,16.0,2," << 8 + 2 * f << ",0.2,7.5,11.5,2.8,0.6,2.5,10,"
        << (i % 11 == 3 ? 0.0 : 0.15 + 0.1 * f) << ",0.02," << 1150 + 60 * f << ",20,2";
  return cells.str();
}

std::string inclusion(int i) {
  return "MI-" + std::to_string(i) + "," + inclusion_cells(i);
}

CsvTableOptions drawn(std::uint32_t draws = 6) {
  CsvTableOptions options;
  options.draws = draws;
  options.seed = 11;
  return options;
}

std::string conformance_table(const std::string& name) {
  std::ifstream file(std::string(MELTREDOX_CONFORMANCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(SplitPoints, ConformanceTablesInPartsGiveTheWholeRun) {
  for (const char* name :
       {"cells.csv", "lines.csv", "semicolons.csv", "duplicate.csv", "utf8.csv"}) {
    const std::string table = conformance_table(name);
    ASSERT_FALSE(table.empty()) << name;
    expect_parts_give_the_whole(name, table);
  }
}

// The reader's hard cases, each where a cut may fall beside it.
TEST(SplitPoints, HardRecordsInPartsGiveTheWholeRun) {
  std::string rows;
  for (int i = 0; i < 40; ++i) {
    rows += inclusion(i) + "\n";
  }
  const auto with = [&](int at, const std::string& text) {
    std::string table = inclusion_header + "\n";
    for (int i = 0; i < 40; ++i) {
      table += i == at ? text : inclusion(i) + "\n";
    }
    return table;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a name quoted over lines, with doubled quotes and separators",
       with(9, "\"MI-9\n\"\"rim\"\", glass\r\nend\"," + inclusion_cells(9) + "\n")},
      {"text after a closing quote", with(12, "\"MI-12\"b," + inclusion_cells(12) + "\n")},
      {"a quote read on to a later one",
       with(5, "\"MI-5 (reads on)," + inclusion_cells(5) + "\n") + "MI-40\" end,1\n" + rows},
      {"a quote never closed within the reader's line limit",
       with(3, "\"MI-3 (never closed)," + inclusion_cells(3) + "\n") + rows + rows + rows},
      {"a quote open at the end of an input without a line end",
       with(39, "\"MI-39 (open)," + inclusion_cells(39))},
      {"comments, blank and bare separator lines among the rows",
       with(20, "# second session\n\n ,, ,\n\"\",\" \"\n\"\"\"\"\n#1,recalibrated\n" +
                    inclusion(20) + "\n")},
      {"CR LF line ends",
       [&] {
         std::string table = with(9, "\"MI-9\r\nrim\"," + inclusion_cells(9) + "\n");
         std::string crlf;
         for (const char c : table) {
           crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         }
         return crlf;
       }()},
      {"lone CR line ends",
       [&] {
         std::string table = with(7, "\"MI-7\r\rrim\"," + inclusion_cells(7) + "\n");
         std::replace(table.begin(), table.end(), '\n', '\r');
         return table;
       }()},
      {"a byte-order mark and comments above a header quoted over two lines",
       "\xEF\xBB\xBF# survey\n\n\"sample\nname\"" + inclusion_header.substr(6) + "\n" + rows},
      {"a short row and a refused one", with(15, "MI-15,49.0,0.4\nMI-16,-50,0.4,1.2\n")},
  };
  for (const auto& [name, table] : cases) {
    expect_parts_give_the_whole(name, table, drawn());
  }
  // The separator found on a line above the header, which the header alone would not give: the
  // parts would read the table otherwise, so it stays whole.
  std::string semicolons = ";;;;\n" + inclusion_header + ",note" + std::string(30, ',') + "\n";
  std::replace(semicolons.begin(), semicolons.begin() + semicolons.find("note"), ',', ';');
  for (int i = 0; i < 12; ++i) {
    std::string row = inclusion(i);
    std::replace(row.begin(), row.end(), ',', ';');
    semicolons += row + ";x\n";
  }
  expect_parts_give_the_whole("a separator found above the header", semicolons, drawn(), 0, false);
  // Records as long as the reader allows, and longer, with a small limit: quoted names over
  // lines, each line within the limit (a longer line stops the reader, below).
  std::string long_rows = inclusion_header + "\n";
  for (int i = 0; i < 30; ++i) {
    // Lines of 100 characters: no line near the limit, the record beyond it.
    std::string name = "MI-";
    for (std::size_t k = 0; k < static_cast<std::size_t>(150 + i * 9); ++k) {
      name += k % 100 == 99 ? '\n' : 'x';
    }
    if (i % 7 == 2) {
      long_rows.append("\"").append(name).append("\",");
    } else {
      long_rows.append("MI-").append(std::to_string(i)).append(",");
    }
    long_rows.append(inclusion_cells(i)).append("\n");
  }
  expect_parts_give_the_whole("records beyond the limit", long_rows, drawn(), 256);
  // A line longer than the limit is no table's: the split says so as the run does.
  const std::string long_line = inclusion_header + "\n" + inclusion(0) + "\n\"MI-" +
                                std::string(400, 'x') + "\"," + inclusion_cells(1) + "\n";
  SplitOptions cut{.parts = 2};
  cut.record_bytes = 256;
  CsvTableOptions small;
  small.record_bytes = 256;
  EXPECT_FALSE(outcome_of(long_line, small).refusal.empty());
  EXPECT_THROW(split_of(long_line, cut, 1 << 16), TableError);
}

TEST(SplitPoints, EncodingsThePartsDecideAlikeOnly) {
  std::string rows;
  for (int i = 0; i < 24; ++i) {
    rows += inclusion(i) + "\n";
  }
  // In the header, every part reads it first.
  const std::string degrees = inclusion_header + ",site \xC2\xB0N\n";
  const std::string cp1252_header = inclusion_header + ",site \xB0N\n";
  std::string cp1252_rows = inclusion_header + "\n";  // and a name in Windows-1252 far down
  std::string utf8_rows = inclusion_header + "\n";
  for (int i = 0; i < 24; ++i) {
    const std::string name = i == 17 ? "K\xC4\xABlauea" : "MI-" + std::to_string(i);
    utf8_rows += name + "," + inclusion_cells(i) + "\n";
    cp1252_rows +=
        (i == 17 ? "S\xE9" : "MI-" + std::to_string(i)) + "," + inclusion_cells(i) + "\n";
  }
  struct Case {
    const char* name;
    std::string table;
    bool splits;
  };
  std::string with_cells;
  for (int i = 0; i < 24; ++i) {
    with_cells += inclusion(i) + ",1200\n";
  }
  const std::vector<Case> cases = {
      {"UTF-8 in the header", degrees + with_cells, true},
      {"Windows-1252 in the header", cp1252_header + with_cells, true},
      {"UTF-8 decided by a row, the parts after it on their own", utf8_rows, true},
      {"UTF-8 decided in a comment above the header",
       "# Fe3+/\xCE\xA3"
       "Fe\n" +
           utf8_rows,
       true},
      {"Windows-1252 decided by a row", cp1252_rows, false},
      {"UTF-16",
       std::string("\xFF\xFE", 2) +
           [] {
             std::string wide;
             for (const char c :
                  inclusion_header + "\n" + inclusion(0) + "\n" + inclusion(1) + "\n") {
               wide += c;
               wide += '\0';
             }
             return wide;
           }(),
       false},
  };
  for (const Case& c : cases) {
    expect_parts_give_the_whole(c.name, c.table, drawn(), 0, c.splits);
  }
  // The header's bytes as the input has them, not as the reader reads them.
  const TableSplit split = split_of(cp1252_header + with_cells, {.rows_per_part = 8}, 1 << 16);
  EXPECT_EQ(split.header, cp1252_header);
  EXPECT_EQ(split.header_ranges, (std::vector<ByteRange>{{0, cp1252_header.size()}}));
  EXPECT_EQ(split.parts[1].bytes.begin, cp1252_header.size() + with_cells.find("MI-8"));

  // A UTF-8 table whose later part would begin with a byte that is not UTF-8: that part joins
  // the one before it, which reads the byte after the deciding one, as the whole does.
  std::string invalid = utf8_rows;
  invalid.replace(invalid.find("MI-23"), 5, "MI-\xE9\x33");
  const TableSplit joined = split_of(invalid, {.rows_per_part = 3}, 1 << 16);
  ASSERT_GT(joined.parts.size(), 2U);
  EXPECT_EQ(joined.parts.back().first_row, 15U);
  EXPECT_EQ(joined.parts.back().rows, 9U);
  expect_parts_give_the_whole("a byte that is not UTF-8 after the deciding one", invalid, drawn());
}

TEST(SplitPoints, CutsWhereTheReadersVerdictRests) {
  // Cut after every row: the parts are one row long but where a quote made the reader read on,
  // over the lines it read to find its verdict.
  std::string table = "\xEF\xBB\xBF# survey\r\n" + inclusion_header + "\r\n";
  for (int i = 0; i < 4; ++i) {
    table += inclusion(i) + "\r\n";
  }
  table += "\"MI-4 (reads on)," + inclusion_cells(4) + "\n";  // to MI-7's quote
  for (int i = 5; i < 7; ++i) {
    table += inclusion(i) + "\n\n";
  }
  table += "MI-7\" end," + inclusion_cells(7) + "\n# done\n";
  table += inclusion(8) + "\n\"MI-9 (open)," + inclusion_cells(9) + "\n" + inclusion(10);
  const TableSplit split = split_of(table, {.rows_per_part = 1}, 1 << 16);
  const std::string header = inclusion_header + "\r\n";
  EXPECT_EQ(split.header, "\xEF\xBB\xBF" + header);
  EXPECT_EQ(split.header_ranges, (std::vector<ByteRange>{{0, 3}, {13, 13 + header.size()}}));
  EXPECT_EQ(split.header_lines, 1U);
  EXPECT_EQ(split.header_line, 2U);
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> parts;
  for (const TablePart& part : split.parts) {
    parts.emplace_back(part.first_row, part.rows, part.first_line);
  }
  const std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> expected = {
      {0, 1, 1}, {1, 1, 4}, {2, 1, 5}, {3, 1, 6}, {4, 4, 7}, {8, 1, 14}, {9, 1, 15}, {10, 1, 16}};
  EXPECT_EQ(parts, expected);
  EXPECT_EQ(table.substr(split.parts[5].bytes.begin, 5), "MI-8,");
  EXPECT_EQ(input_line(split, 4, 2), 7U);
  EXPECT_EQ(input_line(split, 4, 4), 9U);
  expect_parts_give_the_whole("the same", table, drawn());

  // No cut where there is nothing to cut.
  for (const std::string& small :
       {std::string(), std::string("sample,SiO2\n"), "\"sample\n" + inclusion(0),
        inclusion_header + "\n" + inclusion(0) + "\n"}) {
    const TableSplit one = split_of(small, {.parts = 4}, 1 << 16);
    ASSERT_EQ(one.parts.size(), 1U);
    EXPECT_EQ(one.parts[0].bytes, (ByteRange{0, small.size()}));
  }
}

// Random tables of the kinds of line a survey's files hold, cut every way.
TEST(SplitPoints, RandomTablesInPartsGiveTheWholeRun) {
  std::mt19937 random(2026);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int table_number = 0; table_number < 12; ++table_number) {
    const char* const ends[] = {"\n", "\r\n", "\r"};
    const int style = pick(4);
    const auto end = [&] { return ends[style < 3 ? style : pick(3)]; };
    std::string table = pick(3) == 0 ? "# random table\n" : "";
    table += inclusion_header + end();
    const int rows = 30 + pick(60);
    for (int i = 0; i < rows; ++i) {
      switch (pick(14)) {
        case 0:
          table += "# comment " + std::to_string(i) + end();
          break;
        case 1:
          table += std::string(pick(2) == 0 ? "" : ",,,") + end();
          break;
        case 2:
          table +=
              "\"MI-" + std::to_string(i) + end() + "\"\"q\"\"\"," + inclusion_cells(i) + end();
          break;
        case 3:
          table += "\"MI-" + std::to_string(i) + "\"x," + inclusion_cells(i) + end();
          break;
        case 4:
          table += "\"MI-" + std::to_string(i) + " open," + inclusion_cells(i) + end();
          break;
        case 5:
          table += "MI-" + std::to_string(i) + "\" in," + inclusion_cells(i) + end();
          break;
        case 6:
          table += "MI-" + std::to_string(i) + ",-3" +
                   inclusion_cells(i).substr(inclusion_cells(i).find(',')) + end();
          break;
        case 7:
          table += "S\xC3\xA9" + std::to_string(i) + "," + inclusion_cells(i) + end();
          break;
        default:
          table += inclusion(i) + end();
      }
    }
    if (pick(2) == 0) {
      table.resize(table.size() - 1);  // no line end at the end
    }
    expect_parts_give_the_whole("random table " + std::to_string(table_number), table, drawn(3),
                                pick(3) == 0 ? 300 : 0);
  }
}

}  // namespace
}  // namespace meltredox::tables

namespace meltredox::tables {
namespace {

// A Fe3+/ΣFe column judged whole: a table with a percentage in it stays one part, one without
// is cut; either way the parts give the whole run.
TEST(SplitPoints, AColumnOfPercentagesStaysWhole) {
  for (const std::string percent : {"36", "0.36", "\"41\""}) {
    std::string table = inclusion_header + "\n";
    for (int i = 0; i < 60; ++i) {
      table += i == 31 ? "MI-31,49,0.4,1.2,16.0,2,9,0.2,7.5,11.5,2.8,0.6,2.5,10," + percent +
                             ",0.02,1180,20,2"
                       : inclusion(i);
      table += "\n";
    }
    const bool percentages = percent != "0.36";
    expect_parts_give_the_whole("Fe3+/ΣFe " + percent, table, {}, 0, !percentages);
  }
}

}  // namespace
}  // namespace meltredox::tables
