#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/byte_stream.hpp"
#include "tables/table_error.hpp"

namespace meltredox::tables {

// Why a record could not be split into cells.
enum class RecordFault : std::uint8_t {
  none,
  unclosed_quote,    // the input ends inside a quoted cell
  text_after_quote,  // a closing quote is followed by something other than a separator or line end
  too_many_lines,    // a quoted cell runs over more lines than a record may span
  too_long,          // the record is longer than a record may be
};

std::string describe(RecordFault fault);

enum class RecordKind : std::uint8_t {
  row,      // cells, or a fault
  blank,    // nothing but blanks and separators
  comment,  // a line whose first character is '#'
};

// One record of the input, valid until the next call of CsvReader::next.
class CsvRecord {
 public:
  std::uint64_t line = 0;   // input line on which the record starts, from 1
  std::uint64_t lines = 0;  // physical lines it takes
  // The input byte on which it starts, as bytes_consumed() counts them.
  std::uint64_t offset = 0;
  RecordKind kind = RecordKind::row;
  RecordFault fault = RecordFault::none;
  // The record as it stands in the input, without its line end; for a faulty record its first
  // line (or as much of it as was kept). When `unquoted` (no quote and no CR in it) this is
  // also its cells joined by the separator, ready to be read or copied out.
  std::string_view text;
  bool unquoted = false;

  // The cells; those of a faulty record are its first line split at every separator, quotes
  // and all, so that a refused row still shows what it held.
  const std::vector<std::string_view>& cells();

 private:
  friend class CsvReader;
  std::vector<std::string_view> cells_;
  bool split_ = false;
  char separator_ = ',';
};

// Reads RFC 4180 records through one fixed buffer, so that memory does not grow with the
// length of the table. Line ends may be CR LF, LF or a lone CR; a UTF-8 byte-order mark at the
// start is skipped. A quote inside an unquoted cell is kept as a character, as spreadsheets
// write it. A record may be at most `max_record_bytes` long (its line end not counted) and span
// at most `max_record_lines` lines. After a faulty record the reader goes on at the line after
// the record's first line, so that one stray quote costs one row, not the rows it swallowed.
// A line longer than a record may be ends the reading with TableError as soon as the buffer is
// full without its line end: where that line ends cannot be known without reading on, perhaps
// for ever (/dev/zero, a file that is no table).
class CsvReader {
 public:
  static constexpr std::size_t max_record_bytes = std::size_t{1} << 20;
  static constexpr std::uint64_t max_record_lines = 100;

  // `separator` 0: found from the header line, the first that is not a comment nor made of
  // blanks and separators alone (the one of comma, semicolon and tab that it holds most of
  // outside quotes; comma on a tie). Above the header, a line of blanks and any of the three
  // separators is blank, whatever the separator.
  // `record_bytes` below the default is for tests, to make records cross refills.
  explicit CsvReader(ReadBytes read, char separator = 0,
                     std::size_t record_bytes = max_record_bytes);

  // The next record; false at the end of the input.
  bool next(CsvRecord& record);

  char separator() const { return separator_; }
  // Bytes of the input taken by the records returned so far.
  std::uint64_t bytes_consumed() const { return consumed_; }

 private:
  enum class Scan { complete, need_more, fault };
  struct CellSpan {
    std::size_t begin;
    std::size_t size;
    bool has_doubled_quotes;
  };

  bool fill();
  void start();
  void find_separator();
  bool take_unquoted(CsvRecord& record);
  Scan scan(std::size_t& next, std::size_t& text_end, std::uint64_t& line_ends, bool& has_quote,
            RecordFault& fault);
  Scan line_end_at(std::size_t pos, std::size_t& next) const;
  void take_cells(CsvRecord& record);
  void take_line(CsvRecord& record);
  [[noreturn]] void refuse_long_line() const;
  void classify(CsvRecord& record);

  ReadBytes read_;
  char separator_;
  std::size_t record_bytes_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // unread input is buffer_[begin_, end_)
  std::size_t end_ = 0;
  bool input_ended_ = false;
  bool started_ = false;
  bool row_seen_ = false;  // a record that is no comment nor blank, the header
  std::uint64_t line_ = 1;
  std::uint64_t consumed_ = 0;
  std::vector<CellSpan> spans_;
};

}  // namespace meltredox::tables
