/*
 * Turns an input table into an output table with computed columns. The constructor reads as far as
 * the header and settles the layout, throwing TableError for what it cannot accept. run() then
 * writes the output header and hands OrderedChunks three steps: fill() gathers records, a
 * ChunkProcessor computes them, and emit() writes the result and reports it. The line counts in
 * summary_ grow in fill() and the row counts in emit(). The verdict on a column mixing fractions
 * and percentages is carried from chunk to chunk, so emit() must see them in input order.
 */
#include "tables/csv_table.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

#include "tables/chunk_plan.hpp"
#include "tables/csv_chunk.hpp"
#include "tables/csv_writer.hpp"
#include "tables/ordered_chunks.hpp"
#include "tables/output_columns.hpp"

namespace meltredox::tables {

namespace {

// The rows before a first percentage named in its notice; the others are counted.
constexpr std::size_t shown_fraction_lines = 5;

}  // namespace

// True for a comment or blank record, which callers then pass over. A faulty record has the kind
// `row`, so it gives false and is handled as a row.
bool count_lines(const CsvRecord& record, TableSummary& summary) {
  summary.lines += record.lines;
  switch (record.kind) {
    case RecordKind::comment:
      ++summary.comment_lines;
      return true;
    case RecordKind::blank:
      summary.blank_lines += record.lines;
      return true;
    case RecordKind::row:
      break;
  }
  return false;
}

// Leaves the header in `record`, whose cells the caller must take before the reader moves on.
void read_header_record(CsvReader& reader, CsvRecord& record, TableSummary& summary) {
  for (;;) {
    if (!reader.next(record)) {
      throw TableError("the input is empty: the first line must name the columns");
    }
    if (count_lines(record, summary)) {
      continue;
    }
    if (record.fault != RecordFault::none) {
      throw TableError("line " + std::to_string(record.line) +
                       ": the header cannot be read: " + describe(record.fault));
    }
    summary.header_lines = record.lines;
    return;
  }
}

// Uses up the stream it is given. The header goes through the same function as in a run, so it is
// not counted and a bad one throws the same errors.
std::uint64_t count_data_rows(ReadBytes read, char separator, std::size_t record_bytes) {
  CsvReader reader(std::move(read), separator, record_bytes);
  CsvRecord record;
  TableSummary summary;
  read_header_record(reader, record, summary);
  std::uint64_t rows = 0;
  while (reader.next(record)) {
    // As CsvTable::fill takes them: a faulty record is a row too, refused in its place.
    rows += record.kind == RecordKind::row ? 1 : 0;
  }
  return rows;
}

CsvTable::CsvTable(ReadBytes read, CsvTableOptions options, TableReport report)
    : decoder_(std::make_unique<DecodingReader>(std::move(read))),
      reader_([decoder = decoder_.get()](
                  char* buffer, std::size_t capacity) { return decoder->read(buffer, capacity); },
              options.separator, options.record_bytes),
      options_(std::move(options)),
      report_(std::move(report)) {
  // Building the reader reads nothing, so this check comes before any record is looked for.
  if (const std::string refusal = workbook_refusal(decoder_->start()); !refusal.empty()) {
    throw TableError(refusal);
  }
  read_header_record(reader_, record_, summary_);
  const std::vector<std::string_view>& cells = record_.cells();
  // Copied, since the cells are views that the next record invalidates. The constants' names
  // follow the table's own, and extra_columns tells read_layout() how many there are.
  std::vector<std::string> headers(cells.begin(), cells.end());
  for (const auto& constant : options_.constants) {
    headers.push_back(constant.first);
  }
  layout_ = read_layout(headers, {.missing_as_zero = options_.missing_as_zero,
                                  .monte_carlo = options_.draws > 0,
                                  .model_error = options_.model_error,
                                  .models = options_.models,
                                  .extra_columns = options_.constants.size()});
  if (!layout_.ok()) {
    // All the errors go into one exception, one per line, so that a user can mend the header in
    // one go.
    std::string text;
    for (const std::string& error : layout_.errors) {
      text += (text.empty() ? "" : "\n") + error;
    }
    throw TableError(text);
  }
  const char output_separator =
      options_.output_separator != 0 ? options_.output_separator : reader_.separator();
  // Can be checked only now: an output separator of 0 stands for the input's, which may have been
  // found from the header.
  if (const std::string clash = decimal_mark_clash(options_.decimal_mark, output_separator);
      !clash.empty()) {
    throw TableError(clash);
  }
  row_like_comments_.emplace(layout_.table_columns(), quantity_columns(headers),
                             reader_.separator() != ',');
  if (report_.notice) {
    if (const std::string news = encoding_news(); !news.empty()) {
      report_.notice(news);
    }
    for (const std::string& notice : layout_notices(layout_)) {
      report_.notice(notice);
    }
    if (options_.draws == 0 && layout_.has_spreads()) {
      report_.notice("the uncertainty columns are not drawn: " + options_.draws_hint);
    }
  }
}

std::string CsvTable::encoding_news() {
  // Told once the records read so far reach the byte that decided it, not when the reader
  // happened to read that far ahead: the same place in the messages for any sizes of reads.
  const TextEncoding encoding = decoder_->encoding();
  // If the deciding byte is at 120, 120 consumed bytes (0 to 119) do not reach it but 121 do.
  // Until then encoding_told_ stays false, so a later chunk asks again.
  if (encoding_told_ || encoding == TextEncoding::undecided || encoding == TextEncoding::utf8 ||
      decoder_->decided_at() >= reader_.bytes_consumed()) {
    return {};
  }
  encoding_told_ = true;
  return encoding_notice(encoding);
}

bool CsvTable::may_be_ill_formed() const {
  // Undecided: nothing but ASCII so far. Windows-1252 and UTF-16 come out converted, well-formed.
  return decoder_->encoding() == TextEncoding::utf8;
}

// False means that the input has ended, yet the chunk may still hold the last rows. When the input
// ends just as a chunk is full, this call returns true and the next one gives an empty chunk and
// false.
bool CsvTable::fill(RowChunk& chunk) {
  chunk.clear();
  chunk.first_row = options_.first_row + rows_read_;
  const std::size_t rows = rows_per_chunk(options_.draws, options_.chunk_rows);
  // Memory is looked at before each record, so a chunk may go over chunk_bytes by its last one.
  // Comment and blank lines do not add to the row count.
  while (chunk.size() < rows && chunk.memory() < chunk_bytes) {
    if (!reader_.next(record_)) {
      chunk.bytes_consumed = reader_.bytes_consumed();
      chunk.notice = encoding_news();
      chunk.may_be_ill_formed = may_be_ill_formed();
      return false;
    }
    // Faulty records are added as well, so that they keep their place and their row number.
    if (!count_lines(record_, summary_)) {
      summary_.row_lines += record_.lines;
      chunk.add(record_);
      ++rows_read_;
    } else if (record_.kind == RecordKind::comment) {
      row_like_comments_->check(record_);
    }
  }
  chunk.bytes_consumed = reader_.bytes_consumed();
  // An input found not to be UTF-8 only now (its first byte above 127 in these rows) says so
  // when these rows come out.
  chunk.notice = encoding_news();
  chunk.may_be_ill_formed = may_be_ill_formed();
  return true;
}

// first_percent_ is NaN until some chunk brings a percentage. With 0.2 in the first chunk, 25 in
// the second and 0.3 in the third, 0.2 is counted for the closing notice and 0.3 is refused. The
// chunk that brings the 25 still goes through the first branch.
void CsvTable::judge_fraction_column(RowChunk& chunk) {
  if (std::isnan(first_percent_)) {
    // No percentage before these rows: theirs below 1 are taken as fractions, as long as none
    // comes after them either.
    for (const ChunkOutput::FractionRow& row : chunk.fraction_rows) {
      if (fraction_lines_.size() < shown_fraction_lines) {
        fraction_lines_.push_back(chunk.rows[row.row].line);
      }
      ++fraction_rows_;
    }
    if (!std::isnan(chunk.first_percent)) {
      first_percent_ = chunk.first_percent;
      first_percent_line_ = chunk.rows[chunk.first_percent_row].line;
    }
    return;
  }
  if (chunk.fraction_rows.empty()) {
    return;
  }
  const std::string label = column_label(layout_, layout_.column_of[index(Field::fe3_fet)]) + ": ";
  std::vector<std::pair<std::size_t, std::string>> refused;
  for (const ChunkOutput::FractionRow& row : chunk.fraction_rows) {
    refused.emplace_back(row.row, label + fraction_percent_refusal(row.fraction, first_percent_));
    // A refused row no longer counts as a warned one.
    chunk.warned_rows -= row.warned ? 1 : 0;
  }
  refuse_written_rows(chunk, row_format_, refused);
}

// Empty unless the column held both values taken as fractions and, in the same chunk or later, a
// percentage.
std::string CsvTable::fraction_column_notice() const {
  if (std::isnan(first_percent_) || fraction_rows_ == 0) {
    return {};
  }
  return fraction_percent_notice(column_label(layout_, layout_.column_of[index(Field::fe3_fet)]),
                                 first_percent_, "line " + std::to_string(first_percent_line_),
                                 line_list(fraction_lines_, fraction_rows_), fraction_rows_);
}

void CsvTable::emit(RowChunk& chunk, const WriteBytes& write) {
  if (!chunk.notice.empty() && report_.notice) {
    report_.notice(chunk.notice);
  }
  // Has to come before the write and the counts below, since it may turn rows already formatted
  // into refusals.
  if (layout_.has(Field::fe3_fet)) {
    judge_fraction_column(chunk);
  }
  write(chunk.output.data(), chunk.output_size);
  // Refused rows are included: failed_rows and warned_rows count some of these same rows.
  summary_.rows += chunk.size();
  summary_.zero_fraction_rows += chunk.zero_fraction_rows;
  summary_.failed_rows += chunk.failures.size();
  summary_.warned_rows += chunk.warned_rows;
  if (report_.row_error) {
    for (const auto& [line, reason] : chunk.failures) {
      report_.row_error(line, reason);
    }
  }
  if (report_.progress) {
    report_.progress(chunk.bytes_consumed, summary_.rows);
  }
}

TableSummary CsvTable::run(WriteBytes write) {
  const char input_separator = reader_.separator();
  const char output_separator =
      options_.output_separator != 0 ? options_.output_separator : input_separator;
  // A row's own decimal mark, where it can have a comma and the output can hold one.
  const char decimal_mark = options_.decimal_mark != 0 ? options_.decimal_mark
                            : input_separator != ',' && output_separator != ',' ? '\0'
                                                                                : '.';
  const ChunkFormat format{
      input_separator, output_separator, input_separator != ',', options_.digits, decimal_mark,
  };
  const ChunkOptions chunk_options{1, options_.models, options_.draws, options_.seed,
                                   options_.model_error};
  // In the order in which the constructor appended their names to the headers, so that each value
  // meets its column.
  std::vector<double> constants;
  for (const auto& constant : options_.constants) {
    constants.push_back(constant.second);
  }
  const std::vector<OutputColumn> columns =
      output_columns(layout_, options_.models, options_.draws > 0);
  // Kept in a member because judge_fraction_column() needs it later to redo rows that are already
  // written into a chunk.
  row_format_ = {format, layout_.table_columns(), numbers_before_texts(columns),
                 static_cast<std::size_t>(
                     std::count_if(columns.begin(), columns.end(),
                                   [](const OutputColumn& column) { return column.is_number(); }))};
  first_percent_ = std::numeric_limits<double>::quiet_NaN();
  // Holds references to locals of this function, so it must not be used after run() returns.
  const auto make_processor = [&] {
    return std::make_unique<ChunkProcessor>(layout_, chunk_options, format, constants);
  };
  // The chunks' output is already CSV text: the writer only joins it, row ends included.
  CsvWriter writer(write, format.output_separator, options_.digits);
  for (std::size_t c = 0; c < layout_.table_columns(); ++c) {
    writer.text(layout_.headers[c]);
  }
  for (const OutputColumn& column : output_columns(layout_, options_.models, options_.draws > 0)) {
    writer.text(column.name);
  }
  writer.end_row();
  // emit() hands its bytes straight to `write`, past this writer, so the header has to be out
  // before the first chunk.
  writer.flush();

  // The length of a stream is not known in advance: every core asked for may get work.
  const unsigned jobs = run_threads(options_.jobs, SIZE_MAX, options_.draws);
  check_draw_memory(jobs, options_.draws);
  // The computing step gets only its processor and its chunk; fill() and emit() are the ones that
  // change the table's members. Anything that depends on earlier rows belongs in those two.
  OrderedChunks<RowChunk, ChunkProcessor>::run(
      jobs, make_processor, [this](RowChunk& chunk) { return fill(chunk); },
      [](ChunkProcessor& processor, RowChunk& chunk) { processor.process(chunk); },
      [&](RowChunk& chunk) { emit(chunk, write); });
  // These notices wait for the last chunk, because their counts and the mix of fractions and
  // percentages are final only then.
  if (const std::string notice = fraction_column_notice(); !notice.empty() && report_.notice) {
    report_.notice(notice);
  }
  if (summary_.zero_fraction_rows > 0 && report_.notice) {
    report_.notice(zero_fraction_notice(summary_.zero_fraction_rows));
  }
  if (const std::string notice = row_like_comments_->notice(); !notice.empty() && report_.notice) {
    report_.notice(notice);
  }
  return summary_;
}

}  // namespace meltredox::tables
