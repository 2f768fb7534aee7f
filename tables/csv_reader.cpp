/*
 * Cuts a byte stream into records inside one sliding buffer. The first call of next() steps over a
 * byte-order mark and settles the separator; each call then tries a comment line, a line without
 * quotes found by plain searches, and last a scan of every character. A scan that runs out of
 * bytes is not resumed: the buffer is refilled and the record is read again from its first byte.
 * consumed_ and line_ move on as a record is taken, so a failed attempt leaves them alone. The
 * views in a record point into the buffer, which the next refill may shift.
 */
#include "tables/csv_reader.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace meltredox::tables {

namespace {

// Room for a record of the largest size with its line end (CR LF).
constexpr std::size_t line_end_room = 2;

bool is_line_end(char c) {
  return c == '\n' || c == '\r';
}

// Before the header, a line of nothing but blanks and the separators a table may have (a row of
// empty cells a spreadsheet left above its table, in whatever separator) is blank: it neither
// decides the separator nor becomes the header.
bool blank_before_header(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';';
}

}  // namespace

std::string describe(RecordFault fault) {
  switch (fault) {
    case RecordFault::none:
      return "";
    case RecordFault::unclosed_quote:
      return "a quoted cell is not closed before the end of the input (a stray quote?); read on "
             "at the next line";
    case RecordFault::text_after_quote:
      return "text follows the closing quote of a cell (a stray quote?); read on at the next line";
    case RecordFault::too_many_lines:
      return "a quoted cell runs over more than " + std::to_string(CsvReader::max_record_lines) +
             " lines (a stray quote?); read on at the next line";
    case RecordFault::too_long:
      return "the row is longer than the " + std::to_string(CsvReader::max_record_bytes) +
             " bytes a row may have";
  }
  return "";
}

// Splits on the first call and keeps the result. "a,,b" gives three cells, "a," gives two with the
// last one empty, and an empty text gives one empty cell. Quotes mean nothing here: a sound record
// that has them was already split by take_cells().
const std::vector<std::string_view>& CsvRecord::cells() {
  if (!split_) {
    split_ = true;
    cells_.clear();
    std::string_view rest = text;
    for (std::size_t at; (at = rest.find(separator_)) != std::string_view::npos;) {
      cells_.push_back(rest.substr(0, at));
      rest.remove_prefix(at + 1);
    }
    cells_.push_back(rest);
  }
  return cells_;
}

// The floor of 4 makes the buffer at least six bytes, enough for the three that start() compares.
// buffer_ is sized from record_bytes_, which must therefore stay declared before it in the class.
CsvReader::CsvReader(ReadBytes read, char separator, std::size_t record_bytes)
    : read_(std::move(read)),
      separator_(separator),
      record_bytes_(std::max<std::size_t>(record_bytes, 4)),
      buffer_(record_bytes_ + line_end_room) {}

// Moves the unread bytes to the front and makes one read, which may bring less than the room left,
// so callers loop. False means either the end of the input or a full buffer; input_ended_ tells
// which. Buffer positions and views taken before the call may no longer hold after it.
bool CsvReader::fill() {
  if (input_ended_) {
    return false;
  }
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Without room the read would be asked for no bytes, and its 0 would pass for the end of the
  // input.
  if (end_ == buffer_.size()) {
    return false;
  }
  const std::size_t got = read_(buffer_.data() + end_, buffer_.size() - end_);
  if (got == 0) {
    input_ended_ = true;
    return false;
  }
  end_ += got;
  return true;
}

void CsvReader::start() {
  started_ = true;
  // One read may bring a single byte, so this goes on until three are there or the input ends.
  while (end_ < 3 && fill()) {
  }
  if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
    begin_ = 3;
    // The mark counts as consumed, so that offsets are still those of the input: the first record
    // after it starts at 3.
    consumed_ = 3;
  }
  if (separator_ == 0) {
    find_separator();
  }
}

// Looks ahead without taking anything: pos walks over the lines while begin_ stays, so next()
// returns these same lines afterwards.
void CsvReader::find_separator() {
  std::size_t pos = begin_;
  for (;;) {
    // The next whole line from pos, reading on until it is there.
    std::size_t stop = pos;
    while (stop < end_ && !is_line_end(buffer_[stop])) {
      ++stop;
    }
    if (stop == end_ && !input_ended_ && end_ - begin_ < buffer_.size()) {
      // fill() may shift the bytes, so the place is kept as a distance from begin_. Once the
      // buffer is full or the input has ended, the part of the line at hand is judged as it is.
      const std::size_t offset = pos - begin_;
      fill();
      pos = begin_ + offset;
      continue;
    }
    const std::string_view line(buffer_.data() + pos, stop - pos);
    if (!line.empty() && line.front() != '#' &&
        !std::all_of(line.begin(), line.end(), blank_before_header)) {
      std::size_t counts[3] = {0, 0, 0};
      bool quoted = false;
      for (const char c : line) {
        // A doubled quote flips this twice and so leaves it as it was.
        quoted = c == '"' ? !quoted : quoted;
        if (!quoted) {
          counts[0] += c == ',' ? 1 : 0;
          counts[1] += c == ';' ? 1 : 0;
          counts[2] += c == '\t' ? 1 : 0;
        }
      }
      // "a;b,c;d" has two semicolons against one comma and gives ';'. One semicolon and one tab
      // without a comma also give ';', while any tie with the comma goes to the comma.
      separator_ = counts[1] > counts[0] && counts[1] >= counts[2]  ? ';'
                   : counts[2] > counts[0] && counts[2] > counts[1] ? '\t'
                                                                    : ',';  // or one column
      return;
    }
    if (stop == end_) {
      break;
    }
    // Steps over one character even for CR LF; the LF then ends an empty line, which is passed
    // over.
    pos = stop + 1;
  }
  separator_ = ',';
}

// A record with quotes is judged by its cells, since the quote characters are not blank: `"",""`
// is a blank line. In a table separated by ';', a line ",," is blank above the header but a row
// below it, which is why row_seen_ is read before it is set.
void CsvReader::classify(CsvRecord& record) {
  record.kind = RecordKind::row;
  const bool before_header = !row_seen_;
  const auto blank = [this, before_header](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [this, before_header](char c) {
      return c == ' ' || c == '\t' || c == separator_ || (before_header && blank_before_header(c));
    });
  };
  if (record.unquoted ? blank(record.text)
                      : std::all_of(record.cells_.begin(), record.cells_.end(), blank)) {
    record.kind = RecordKind::blank;
    return;
  }
  row_seen_ = true;
}

// The common record: one line with no quote and no CR before its line end, found with three
// searches of the whole line instead of a look at every character.
bool CsvReader::take_unquoted(CsvRecord& record) {
  // Returning false changes nothing, so scan() can start from the same byte. A line whose line
  // feed is not in the buffer yet is also left to that path, which does the refilling.
  const char* const begin = buffer_.data() + begin_;
  const auto* const line_feed = static_cast<const char*>(std::memchr(begin, '\n', end_ - begin_));
  if (line_feed == nullptr) {
    return false;
  }
  auto size = static_cast<std::size_t>(line_feed - begin);
  // For "a,b" with CR LF, size is 4 and text_size 3, and five bytes are consumed.
  const std::size_t text_size = (size > 0 && begin[size - 1] == '\r') ? size - 1 : size;
  if (text_size > record_bytes_ || std::memchr(begin, '"', text_size) != nullptr ||
      std::memchr(begin, '\r', text_size) != nullptr) {
    return false;
  }
  record.text = std::string_view(begin, text_size);
  record.unquoted = true;
  record.split_ = false;
  record.lines = 1;
  ++size;  // the line feed
  begin_ += size;
  consumed_ += size;
  ++line_;
  return true;
}

// Sets `next` to the byte after the line end at pos, which must hold one.
CsvReader::Scan CsvReader::line_end_at(std::size_t pos, std::size_t& next) const {
  if (buffer_[pos] == '\r') {
    if (pos + 1 == end_ && !input_ended_) {
      return Scan::need_more;  // CR LF may be split between two reads
    }
    next = pos + ((pos + 1 < end_ && buffer_[pos + 1] == '\n') ? 2 : 1);
  } else {
    next = pos + 1;
  }
  return Scan::complete;
}

// Measures one record from begin_ without moving it, leaving the cells' places in spans_. `next`
// and text_end are set only on Scan::complete; line_ends counts the line ends inside quoted cells,
// not the one that closes the record.
CsvReader::Scan CsvReader::scan(std::size_t& next, std::size_t& text_end, std::uint64_t& line_ends,
                                bool& has_quote, RecordFault& fault) {
  const char* data = buffer_.data();
  const std::size_t end = end_;
  const char separator = separator_;
  std::size_t pos = begin_;
  spans_.clear();
  line_ends = 0;
  has_quote = false;
  for (;;) {
    if (pos < end && data[pos] == '"') {
      has_quote = true;
      const std::size_t begin = ++pos;
      bool doubled = false;
      for (;;) {
        if (pos == end) {
          if (!input_ended_) {
            return Scan::need_more;
          }
          fault = RecordFault::unclosed_quote;
          return Scan::fault;
        }
        const char c = data[pos];
        if (c == '"') {
          if (pos + 1 == end && !input_ended_) {
            return Scan::need_more;  // a closing quote or the first of a doubled one
          }
          if (pos + 1 < end && data[pos + 1] == '"') {
            doubled = true;
            pos += 2;
            continue;
          }
          break;
        }
        if (c == '\n') {
          ++line_ends;
        } else if (c == '\r') {
          if (pos + 1 == end && !input_ended_) {
            return Scan::need_more;
          }
          // CR LF is counted once, at its LF; a CR counts here only when it stands alone.
          line_ends += (pos + 1 == end || data[pos + 1] != '\n') ? 1 : 0;
        }
        if (line_ends >= max_record_lines) {
          fault = RecordFault::too_many_lines;
          return Scan::fault;
        }
        ++pos;
      }
      spans_.push_back({begin, pos - begin, doubled});
      ++pos;  // the closing quote
      if (pos == end) {
        if (!input_ended_) {
          return Scan::need_more;
        }
        next = text_end = pos;
        return Scan::complete;
      }
      if (data[pos] == separator) {
        ++pos;
        continue;
      }
      if (is_line_end(data[pos])) {
        text_end = pos;
        return line_end_at(pos, next);
      }
      fault = RecordFault::text_after_quote;
      return Scan::fault;
    }

    // The cell may be empty: after the last separator of "a," at the end of the input, this adds a
    // span of size 0.
    const std::size_t begin = pos;
    while (pos < end && data[pos] != separator && !is_line_end(data[pos])) {
      has_quote = has_quote || data[pos] == '"';  // a quote inside an unquoted cell is text
      ++pos;
    }
    if (pos == end && !input_ended_) {
      return Scan::need_more;
    }
    spans_.push_back({begin, pos - begin, false});
    if (pos == end) {
      next = text_end = pos;  // the last record of an input without a line end
      return Scan::complete;
    }
    if (data[pos] == separator) {
      ++pos;
      continue;
    }
    text_end = pos;
    return line_end_at(pos, next);
  }
}

void CsvReader::take_cells(CsvRecord& record) {
  char* data = buffer_.data();
  record.split_ = true;
  record.cells_.clear();
  for (const CellSpan& span : spans_) {
    std::size_t size = span.size;
    if (span.has_doubled_quotes) {
      // Collapse "" to " in place: the text only gets shorter, and the record is complete, so
      // it is never scanned again.
      char* out = data + span.begin;
      const char* in = out;
      const char* stop = in + span.size;
      // Quotes inside a span come only in pairs, since scan() ends the cell at a single one, so
      // stepping two after a quote is sound: `a""b` shrinks from 4 characters to 3.
      while (in < stop) {
        *out++ = *in;
        in += (*in == '"') ? 2 : 1;
      }
      size = static_cast<std::size_t>(out - (data + span.begin));
    }
    record.cells_.emplace_back(data + span.begin, size);
  }
}

// One physical line from begin_, whatever quotes it holds: a comment, or the first line of a
// faulty record. TableError when the line is longer than a record may be.
void CsvReader::take_line(CsvRecord& record) {
  for (;;) {
    std::size_t stop = begin_;
    while (stop < end_ && !is_line_end(buffer_[stop])) {
      ++stop;
    }
    // Tested before asking for more: a full buffer without a line end is always over the limit,
    // being two bytes larger, so the fill() below has room and the loop ends.
    if (stop - begin_ > record_bytes_) {
      refuse_long_line();
    }
    if (stop < end_ || input_ended_) {
      std::size_t next = stop;
      if (stop < end_ && line_end_at(stop, next) == Scan::need_more) {
        fill();  // the LF of a CR LF; a line within the limit leaves room for it
        continue;
      }
      record.text = std::string_view(buffer_.data() + begin_, stop - begin_);
      record.lines = 1;
      record.split_ = false;
      consumed_ += next - begin_;
      begin_ = next;
      ++line_;
      return;
    }
    fill();
  }
}

void CsvReader::refuse_long_line() const {
  throw TableError("line " + std::to_string(line_) + " is longer than the " +
                   std::to_string(record_bytes_) +
                   " bytes a line may have: the input is not read further (is it a table?)");
}

bool CsvReader::next(CsvRecord& record) {
  if (!started_) {
    start();
  }
  record.separator_ = separator_;
  for (;;) {
    // With nothing unread the buffer has room again, so a false from fill() here can only be the
    // end of the input.
    if (begin_ == end_ && !fill()) {
      return false;
    }
    record.line = line_;
    record.offset = consumed_;
    record.fault = RecordFault::none;
    record.kind = RecordKind::row;
    record.unquoted = false;
    // Tested at the start of a record only; a line starting with '#' inside a quoted cell is part
    // of that cell.
    if (buffer_[begin_] == '#') {
      take_line(record);
      record.kind = RecordKind::comment;
      return true;
    }
    if (take_unquoted(record)) {
      classify(record);
      return true;
    }
    std::size_t next = 0;
    std::size_t text_end = 0;
    std::uint64_t line_ends = 0;
    bool has_quote = false;
    RecordFault fault = RecordFault::none;
    Scan result = scan(next, text_end, line_ends, has_quote, fault);
    if (result == Scan::need_more) {
      if (end_ - begin_ < buffer_.size()) {
        fill();
        continue;
      }
      result = Scan::fault;
      fault = RecordFault::too_long;
    }
    // The room for the line end lets a text one or two bytes over the limit be scanned whole, so
    // the length is checked again.
    if (result == Scan::complete && text_end - begin_ > record_bytes_) {
      result = Scan::fault;
      fault = RecordFault::too_long;
    }
    if (result == Scan::fault) {
      record.fault = fault;
      row_seen_ = true;
      take_line(record);
      return true;
    }
    take_cells(record);
    record.text = std::string_view(buffer_.data() + begin_, text_end - begin_);
    // Quote-free records also get here, such as a last line without a line end or one ended by a
    // lone CR.
    record.unquoted = !has_quote;
    record.lines = line_ends + 1;
    line_ += record.lines;
    consumed_ += next - begin_;
    begin_ = next;
    classify(record);
    return true;
  }
}

}  // namespace meltredox::tables
