#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "batch/byte_stream.hpp"

namespace meltredox::batch {

// Why a record could not be split into cells.
enum class RecordFault {
  none,
  unclosed_quote,    // the input ends inside a quoted cell
  text_after_quote,  // a closing quote is followed by something other than a comma or line end
  too_long,          // the record does not fit in the reader's buffer
};

std::string_view describe(RecordFault fault);

// One record of the input, valid until the next call of CsvReader::next.
class CsvRecord {
 public:
  std::uint64_t line = 0;                 // input line on which the record starts, from 1
  RecordFault fault = RecordFault::none;  // when set, there are no cells
  // The record as it stands in the input, without its line end. When `unquoted` (no quote and
  // no CR in it) this is also its cells joined by commas, ready to be read or copied out.
  std::string_view text;
  bool unquoted = false;

  // The cells. An unquoted record is split on its commas only when they are first asked for:
  // the batch program reads most rows straight from `text`.
  const std::vector<std::string_view>& cells();

 private:
  friend class CsvReader;
  std::vector<std::string_view> cells_;
  bool split_ = false;
};

// Reads RFC 4180 records through one fixed buffer, so that memory does not grow with the
// length of the table. Line ends may be CR LF, LF or a lone CR; a UTF-8 byte-order mark at the
// start is skipped. A quote inside an unquoted cell is kept as a character, as spreadsheets
// write it. After a faulty record the reader goes on at the next line end.
class CsvReader {
 public:
  static constexpr std::size_t default_buffer_size = std::size_t{1} << 20;

  explicit CsvReader(ReadBytes read, std::size_t buffer_size = default_buffer_size);

  // The next record, blank lines included (as one empty cell); false at the end of the input.
  bool next(CsvRecord& record);

  // Bytes of the input taken by the records returned so far.
  std::uint64_t bytes_consumed() const { return consumed_; }

 private:
  struct CellSpan {
    std::size_t begin;
    std::size_t size;
    bool has_doubled_quotes;
  };
  enum class Scan { complete, need_more, fault };
  struct ScanResult {
    std::size_t next = 0;  // where the following record starts (complete) or resync begins (fault)
    std::size_t text_end = 0;  // where the record's line end begins
    bool has_quote = false;
    std::uint64_t line_ends = 0;
    RecordFault fault = RecordFault::none;
  };

  // Bytes after the input that word-wide scanning may read; never filled, always zero.
  static constexpr std::size_t slack = 8;
  std::size_t capacity() const { return buffer_.size() - slack; }

  bool fill();
  bool take_unquoted(CsvRecord& record);
  Scan scan(ScanResult& result);
  Scan end_of_record(std::size_t pos, ScanResult& result) const;
  void skip_to_line_end(std::size_t from);
  void take_cells(CsvRecord& record);

  ReadBytes read_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // unread input is buffer_[begin_, end_)
  std::size_t end_ = 0;
  bool input_ended_ = false;
  bool started_ = false;
  std::uint64_t line_ = 1;
  std::uint64_t consumed_ = 0;
  std::vector<CellSpan> spans_;
};

}  // namespace meltredox::batch
