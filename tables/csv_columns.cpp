/*
 * Reads a whole delimited table into memory as typed columns: numbers as doubles with one entry
 * per row, other cells as text stored with their row, and a reason for each row that is refused.
 * read_csv_columns reads the header first and settles each column's kind and rank in a ReadPlan,
 * which the workers share and do not change. Then fill cuts the records into chunks, a ChunkReader
 * per worker parses them, and emit appends them to the table in input order. Row numbers and text
 * offsets count from the chunk's start until emit shifts them.
 */
#include "tables/csv_columns.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "tables/cell_reading.hpp"
#include "tables/chunk_plan.hpp"
#include "tables/comment_rows.hpp"
#include "tables/csv_chunk.hpp"
#include "tables/csv_reader.hpp"
#include "tables/header_match.hpp"
#include "tables/number_cell.hpp"
#include "tables/ordered_chunks.hpp"
#include "tables/output_columns.hpp"
#include "tables/spread_columns.hpp"
#include "tables/table_options.hpp"

namespace meltredox::tables {

namespace {

constexpr double empty_cell = std::numeric_limits<double>::quiet_NaN();
// 8 MiB of input, 8388608 bytes.
constexpr std::uint64_t bytes_between_calls = std::uint64_t{8} << 20;
// The greatest size_t, so that any field's rank is below it and the first bad cell found is taken.
constexpr std::size_t no_rank = static_cast<std::size_t>(-1);

// How every chunk's rows are read: each column's kind and rank, and the headers for the words of
// a cell that refuses its row.
struct ReadPlan {
  // Only its headers are filled in; it serves read_cell's messages and is no full layout.
  TableLayout labels;
  std::vector<ColumnKind> kinds;
  std::vector<std::size_t> ranks;
  char separator = ',';
  bool decimal_comma = false;
};

// A chunk of records, and its rows read into columns of their own, which are appended to the
// table's in order.
struct ColumnChunk {
  RowChunk records;
  std::vector<CsvColumns::Column> columns;
  std::vector<std::pair<std::size_t, std::string>> row_errors;  // rows from the chunk's first
};

// Text is stored sparsely, all cells in one string. "ab" in row 4 and "cde" in row 7 give the text
// "abcde", rows 4 and 7 and ends 2 and 5; an entry begins where the one before it ends.
void keep_text(CsvColumns::Column& column, std::uint64_t row, std::string_view cell) {
  column.text.append(cell);
  column.text_rows.push_back(row);
  column.text_ends.push_back(column.text.size());
}

// One thread's reader of chunks, its scratch kept from chunk to chunk.
class ChunkReader {
 public:
  // The plan is held by reference and has to outlive the reader.
  explicit ChunkReader(const ReadPlan& plan) : plan_(plan) {}

  void read(ColumnChunk& chunk) {
    const std::size_t width = plan_.kinds.size();
    // Chunks are used again, so the columns are emptied rather than made anew and keep their
    // capacity.
    chunk.columns.resize(width);
    chunk.row_errors.clear();
    for (std::size_t c = 0; c < width; ++c) {
      CsvColumns::Column& column = chunk.columns[c];
      column.kind = plan_.kinds[c];
      column.numbers.clear();
      column.text_rows.clear();
      column.text_ends.clear();
      column.text.clear();
    }
    for (std::size_t row = 0; row < chunk.records.size(); ++row) {
      read_row(chunk, row);
    }
  }

 private:
  // The cells of a record: an unquoted one split at every separator, a quoted one as the reader
  // unquoted them, the first line of a faulty one split at every separator, quotes and all.
  const std::vector<std::string_view>& cells_of(const RowChunk& chunk, std::size_t index) {
    const RowChunk::Row& row = chunk.rows[index];
    cells_.clear();
    if (row.fault == RecordFault::none && !row.unquoted) {
      for (std::uint32_t c = 0; c < row.cell_count; ++c) {
        const auto [at, size] = chunk.cells[row.cell_begin + c];
        cells_.emplace_back(chunk.bytes.data() + at, size);
      }
      return cells_;
    }
    const char* p = chunk.bytes.data() + row.text_begin;
    const char* const end = p + row.text_size;
    // Ends only when a cell reaches the end of the text, so "a;b;" gives a third, empty cell and
    // an empty text gives one empty cell.
    for (;;) {
      const void* found = std::memchr(p, plan_.separator, static_cast<std::size_t>(end - p));
      const char* cell_end = found != nullptr ? static_cast<const char*>(found) : end;
      cells_.emplace_back(p, static_cast<std::size_t>(cell_end - p));
      if (cell_end == end) {
        return cells_;
      }
      p = cell_end + 1;
    }
  }

  // Pushes exactly one number per quantity or number column whatever is wrong with the row, so
  // that numbers[row] stays aligned over all columns. A refused row is therefore still a row of
  // the table, with its cells read as far as they can be.
  void read_row(ColumnChunk& chunk, std::size_t row) {
    const RowChunk::Row& record = chunk.records.rows[row];
    const std::vector<std::string_view>& cells = cells_of(chunk.records, row);
    const std::size_t width = plan_.kinds.size();
    std::string reason;
    if (record.fault != RecordFault::none) {
      reason = describe(record.fault);
    } else if (cells.size() != width) {
      reason = width_refusal(cells.size(), width);
    }
    // A record read wrong keeps that reason; otherwise the table's own refusal comes first, then
    // the first quantity's cell that is not a number in the order a run reads them.
    const bool decided = !reason.empty();
    std::size_t reason_rank = no_rank;
    refused_ = false;
    const char point = plan_.decimal_comma ? ',' : '.';
    for (std::size_t c = 0; c < width; ++c) {
      // A short row is read as if its missing cells were empty, and cells beyond the header are
      // dropped; its width has already refused it.
      const std::string_view cell = c < cells.size() ? cells[c] : std::string_view{};
      CsvColumns::Column& column = chunk.columns[c];
      switch (column.kind) {
        case ColumnKind::quantity:
        case ColumnKind::number: {
          double value = empty_cell;
          const char* const end = cell.data() + cell.size();
          // The quick way for most kinds of plain cell: an empty one stays NaN, and a plain
          // decimal has to use up the whole cell. Anything else is read again below by the fuller
          // parsers.
          if (cell.empty() || parse_plain_decimal(cell.data(), end, value, point) == end) {
            column.numbers.push_back(value);
            break;
          }
          // A bad cell here does not refuse the row. Its number is NaN and its words are kept as
          // text, unless the cell is blank.
          if (column.kind == ColumnKind::number) {
            const NumberFault fault = parse_decimal(cell, value, plan_.decimal_comma);
            const bool number = fault == NumberFault::none;
            column.numbers.push_back(number ? value : empty_cell);
            if (!number && fault != NumberFault::empty) {
              keep_text(column, row, cell);
            }
            break;
          }
          if (!read_cell(plan_.labels, c, cell, plan_.decimal_comma, value, why_)) {
            // The lowest rank wins, not the leftmost column: if bad cells of ranks 4 and 1 follow
            // each other, the second one's reason replaces the first's; the other way round, the
            // first stays.
            if (!decided && !refused_ && plan_.ranks[c] < reason_rank) {
              reason_rank = plan_.ranks[c];
              reason = std::move(why_);
            }
          }
          // why_ may have been moved from, which leaves its content unspecified, so it is emptied
          // before the next cell.
          why_.clear();
          column.numbers.push_back(value);
          break;
        }
        case ColumnKind::refusals:
          // A fault or a wrong width keeps its own reason, since the cells of such a row may stand
          // under the wrong headers.
          if (const std::string_view text = trim_blanks(cell); !text.empty() && !decided) {
            // Before every quantity's cell: none of theirs replaces it.
            reason = std::string(text);
            reason_rank = 0;
            refused_ = true;
          }
          break;
        case ColumnKind::text:
          if (!cell.empty()) {
            keep_text(column, row, cell);
          }
          break;
      }
    }
    if (!reason.empty()) {
      chunk.row_errors.emplace_back(row, std::move(reason));
    }
  }

  const ReadPlan& plan_;
  std::vector<std::string_view> cells_;
  std::string why_;
  bool refused_ = false;  // the row's refusal cell is not blank
};

template <typename T>
void append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// The first test that matches decides. A known quantity whose unit is refused still counts as a
// quantity, so that its cells are read as one and can refuse their rows, instead of passing as
// plain text.
ColumnKind column_kind(std::string_view header) {
  if (is_refusal_header(header)) {
    return ColumnKind::refusals;
  }
  const HeaderReading reading = read_header_cell(header);
  if (reading.meaning || reading.unit_refused) {
    return ColumnKind::quantity;
  }
  if (read_spread_header(header)) {
    return ColumnKind::number;
  }
  // The engine's own result columns, of every kind of table, every model and the draws.
  static const std::vector<std::string> results = [] {
    std::vector<std::string> names;
    TableSettings all;
    all.set(TableOption::models, "all");
    // output_columns works from a layout, so two sample headers are laid out, one with Fe3_FeT and
    // one with logfO2, and the names of both are joined. A name found twice does no harm to the
    // search below.
    for (const std::vector<std::string>& headers :
         {std::vector<std::string>{"SiO2", "Al2O3", "MgO", "CaO", "Na2O", "FeOT", "T_K", "P_kbar",
                                   "DFMQ", "Fe3_FeT"},
          std::vector<std::string>{"SiO2", "Al2O3", "MgO", "CaO", "Na2O", "FeOT", "T_K", "P_kbar",
                                   "logfO2", "DQFM_Frost91", "DNNO_Frost91"}}) {
      const TableLayout layout = read_layout(headers);
      for (const OutputColumn& column : output_columns(layout, all.models, true)) {
        // Result columns that hold words are left out, and so are read back as text.
        if (column.is_number()) {
          names.push_back(column.name);
        }
      }
    }
    return names;
  }();
  const std::string_view name = trim_blanks(header);
  for (const std::string& result : results) {
    if (same_ignoring_case(result, name)) {
      return ColumnKind::number;
    }
  }
  return ColumnKind::text;
}

// The rank is the field's index, which read_row compares to choose among several bad cells. A
// header with a refused unit ranks as the field it was meant for.
std::size_t read_rank(std::string_view header) {
  if (is_refusal_header(header)) {
    return no_rank;
  }
  const HeaderReading reading = read_header_cell(header);
  if (reading.meaning) {
    return index(reading.meaning->field);
  }
  return reading.unit_refused ? index(*reading.unit_refused) : no_rank;
}

CsvColumns read_csv_columns(ReadBytes read, char separator, std::uint64_t expected_bytes,
                            const std::function<void()>& between, unsigned threads) {
  DecodingReader decoder(std::move(read));
  // Checked on the first bytes before any record is parsed, so a workbook is refused with its own
  // message.
  if (const std::string refusal = workbook_refusal(decoder.start()); !refusal.empty()) {
    throw TableError(refusal);
  }
  CsvReader reader(
      [&decoder](char* buffer, std::size_t capacity) { return decoder.read(buffer, capacity); },
      separator);
  CsvRecord record;
  CsvColumns table;
  read_header_record(reader, record, table.summary);
  const std::vector<std::string_view>& header = record.cells();
  // Copied now, because the header's views belong to `record`, which fill uses again for the rows.
  table.headers.assign(header.begin(), header.end());
  table.separator = reader.separator();
  // Where commas separate the cells, none can be a decimal mark; with any other separator, such as
  // a semicolon, 50,2 is read as 50.2.
  table.decimal_comma = table.separator != ',';

  ReadPlan plan;
  plan.labels.headers = table.headers;
  plan.separator = table.separator;
  plan.decimal_comma = table.decimal_comma;
  for (const std::string& name : table.headers) {
    plan.kinds.push_back(column_kind(name));
    plan.ranks.push_back(read_rank(name));
  }
  table.columns.resize(table.headers.size());
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    table.columns[c].kind = plan.kinds[c];
  }

  RowLikeComments row_like_comments(table.headers.size(), quantity_columns(table.headers),
                                    table.decimal_comma);
  std::uint64_t next_call = bytes_between_calls;
  bool reserved = false;
  // Returns false at the end of the input, when the chunk may still hold the last records.
  // bytes_consumed is set on both ways out, as emit relies on it.
  const auto fill = [&](ColumnChunk& chunk) {
    RowChunk& records = chunk.records;
    records.clear();
    // Two limits: the number of rows, and the memory they take, which bounds a chunk of very long
    // rows.
    while (records.size() < default_chunk_rows && records.memory() < chunk_bytes) {
      if (!reader.next(record)) {
        records.bytes_consumed = reader.bytes_consumed();
        return false;
      }
      // Records that count_lines takes for itself do not become rows, so row numbers count data
      // rows and not lines.
      if (!count_lines(record, table.summary)) {
        table.summary.row_lines += record.lines;
        records.add(record);
      } else if (record.kind == RecordKind::comment) {
        row_like_comments.check(record);
      }
    }
    records.bytes_consumed = reader.bytes_consumed();
    return true;
  };
  const auto emit = [&](ColumnChunk& chunk) {
    // The chunk's first row in the table, which is right only because chunks come in input order
    // and table.rows is raised after all uses of it.
    const std::size_t first = table.rows;
    const std::size_t rows = chunk.records.size();
    if (!reserved && rows > 0 && expected_bytes > 0) {
      // The columns' room for the whole input at once, from the size of the first rows, so that
      // they are not copied as they grow.
      reserved = true;
      // If the first chunk has 1000 rows in 100 kB and 100 MB are expected, the share is 1000 and
      // room is made for 1020016 rows: 2 percent more, and 16. A poor estimate costs memory or
      // copying, but does not change the result.
      const double share =
          static_cast<double>(expected_bytes) /
          static_cast<double>(std::max<std::uint64_t>(1, chunk.records.bytes_consumed));
      const auto expected_rows =
          static_cast<std::size_t>(static_cast<double>(rows) * share * 1.02) + 16;
      for (std::size_t c = 0; c < table.columns.size(); ++c) {
        CsvColumns::Column& column = table.columns[c];
        if (column.kind == ColumnKind::quantity || column.kind == ColumnKind::number) {
          column.numbers.reserve(expected_rows);
        } else if (column.kind == ColumnKind::text) {
          const std::size_t texts = chunk.columns[c].text_rows.size();
          column.text_rows.reserve(
              static_cast<std::size_t>(static_cast<double>(texts) * share * 1.02) + 16);
          column.text_ends.reserve(column.text_rows.capacity());
          column.text.reserve(
              static_cast<std::size_t>(static_cast<double>(chunk.columns[c].text.size()) * share *
                                       1.02) +
              16);
        }
      }
    }
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      CsvColumns::Column& to = table.columns[c];
      const CsvColumns::Column& from = chunk.columns[c];
      append(to.numbers, from.numbers);
      // Taken before the chunk's text is appended: with 40 bytes already there, an end of 5 in the
      // chunk becomes 45.
      const std::uint64_t text_begin = to.text.size();
      for (const std::uint64_t row : from.text_rows) {
        to.text_rows.push_back(first + row);
      }
      for (const std::uint64_t end : from.text_ends) {
        to.text_ends.push_back(text_begin + end);
      }
      to.text.append(from.text);
    }
    // The rows of row_errors stay in ascending order, as both the chunks and the rows within each
    // are in order.
    for (auto& [row, reason] : chunk.row_errors) {
      table.row_errors.emplace_back(first + row, std::move(reason));
    }
    table.rows += rows;
    // Tested once per chunk, and the next call counts from where this chunk ended: after one
    // ending at 9 MiB, it is due at 17 MiB.
    if (between && chunk.records.bytes_consumed >= next_call) {
      next_call = chunk.records.bytes_consumed + bytes_between_calls;
      between();
    }
  };
  const unsigned count = run_threads(threads, SIZE_MAX, 0);
  // The plan and the state of fill and emit are locals passed by reference, so they have to live
  // until the run is over.
  OrderedChunks<ColumnChunk, ChunkReader>::run(
      count, [&plan] { return std::make_unique<ChunkReader>(plan); }, fill,
      [](ChunkReader& worker, ColumnChunk& chunk) { worker.read(chunk); }, emit);
  // The totals hold once the last chunk is appended. A refused row has a single entry in
  // row_errors, so its size is the number of failed rows.
  table.summary.rows = table.rows;
  table.summary.failed_rows = table.row_errors.size();
  table.encoding = decoder.encoding();
  table.comment_notice = row_like_comments.notice();
  return table;
}

}  // namespace meltredox::tables
