#include "batch/csv_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace meltredox::batch {

namespace {

// CR LF, LF and a lone CR each end one line.
std::uint64_t count_line_ends(const char* begin, const char* end) {
  std::uint64_t count = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) {
      ++count;
    }
  }
  return count;
}

// Bytes of `word` equal to `c`, as the high bit of each: exact for the lowest such byte, which
// is all that is used (a borrow can mark bytes above it).
std::uint64_t bytes_equal(std::uint64_t word, char c) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const std::uint64_t x = word ^ (ones * static_cast<unsigned char>(c));
  return (x - ones) & ~x & highs;
}

// The first character at or after `pos` that ends plain text in an unquoted cell, or `end`.
// Eight bytes at a time: cells are short, and a byte loop pays a mispredicted branch at the end
// of every cell. Reads up to 7 bytes past `end`, which the buffer's slack allows.
std::size_t find_stop(const char* data, std::size_t pos, std::size_t end) {
  static_assert(std::endian::native == std::endian::little);
  while (pos < end) {
    std::uint64_t word;
    std::memcpy(&word, data + pos, sizeof word);
    const std::uint64_t stops = bytes_equal(word, ',') | bytes_equal(word, '\n') |
                                bytes_equal(word, '\r') | bytes_equal(word, '"');
    if (stops != 0) {
      return std::min(end, pos + static_cast<std::size_t>(std::countr_zero(stops) / 8));
    }
    pos += 8;
  }
  return end;
}

}  // namespace

std::string_view describe(RecordFault fault) {
  switch (fault) {
    case RecordFault::none:
      return "";
    case RecordFault::unclosed_quote:
      return "a quoted cell is not closed before the end of the input";
    case RecordFault::text_after_quote:
      return "text follows the closing quote of a cell";
    case RecordFault::too_long:
      return "the row is longer than the 1 MiB a row may have";
  }
  return "";
}

const std::vector<std::string_view>& CsvRecord::cells() {
  if (!split_) {
    split_ = true;
    cells_.clear();
    std::string_view rest = text;
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos;) {
      cells_.push_back(rest.substr(0, comma));
      rest.remove_prefix(comma + 1);
    }
    cells_.push_back(rest);
  }
  return cells_;
}

CsvReader::CsvReader(ReadBytes read, std::size_t buffer_size)
    : read_(std::move(read)), buffer_(std::max<std::size_t>(buffer_size, 4) + slack) {}

bool CsvReader::fill() {
  if (input_ended_) {
    return false;
  }
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity()) {
    return false;  // no room: the caller treats the record as too long
  }
  const std::size_t got = read_(buffer_.data() + end_, capacity() - end_);
  if (got == 0) {
    input_ended_ = true;
    return false;
  }
  end_ += got;
  return true;
}

CsvReader::Scan CsvReader::end_of_record(std::size_t pos, ScanResult& result) const {
  const char* data = buffer_.data();
  result.text_end = pos;
  if (data[pos] == '\r') {
    if (pos + 1 == end_ && !input_ended_) {
      return Scan::need_more;  // CR LF may be split between two reads
    }
    pos += (pos + 1 < end_ && data[pos + 1] == '\n') ? 2 : 1;
  } else {
    ++pos;
  }
  ++result.line_ends;
  result.next = pos;
  return Scan::complete;
}

CsvReader::Scan CsvReader::scan(ScanResult& result) {
  const char* data = buffer_.data();
  const std::size_t end = end_;
  std::size_t pos = begin_;
  spans_.clear();
  result = {};
  for (;;) {
    if (pos < end && data[pos] == '"') {
      result.has_quote = true;
      const std::size_t begin = ++pos;
      bool doubled = false;
      for (;;) {
        if (pos == end) {
          if (!input_ended_) {
            return Scan::need_more;
          }
          result.fault = RecordFault::unclosed_quote;
          result.next = pos;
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
          ++result.line_ends;
        } else if (c == '\r') {
          if (pos + 1 == end && !input_ended_) {
            return Scan::need_more;
          }
          if (pos + 1 == end || data[pos + 1] != '\n') {
            ++result.line_ends;
          }
        }
        ++pos;
      }
      spans_.push_back({begin, pos - begin, doubled});
      ++pos;  // the closing quote
      if (pos == end) {
        if (!input_ended_) {
          return Scan::need_more;
        }
        result.next = result.text_end = pos;
        return Scan::complete;
      }
      if (data[pos] == ',') {
        ++pos;
        continue;
      }
      if (data[pos] == '\n' || data[pos] == '\r') {
        return end_of_record(pos, result);
      }
      result.fault = RecordFault::text_after_quote;
      result.next = pos;
      return Scan::fault;
    }

    const std::size_t begin = pos;
    for (;;) {
      pos = find_stop(data, pos, end);
      if (pos == end || data[pos] != '"') {
        break;
      }
      result.has_quote = true;  // a quote inside an unquoted cell is text
      ++pos;
    }
    if (pos == end && !input_ended_) {
      return Scan::need_more;
    }
    spans_.push_back({begin, pos - begin, false});
    if (pos == end) {
      result.next = result.text_end = pos;  // the last record of an input without a line end
      return Scan::complete;
    }
    if (data[pos] == ',') {
      ++pos;
      continue;
    }
    return end_of_record(pos, result);
  }
}

void CsvReader::skip_to_line_end(std::size_t from) {
  consumed_ += from - begin_;
  begin_ = from;
  for (;;) {
    const char* data = buffer_.data();
    while (begin_ < end_ && data[begin_] != '\n' && data[begin_] != '\r') {
      ++begin_;
      ++consumed_;
    }
    if (begin_ < end_) {
      break;
    }
    begin_ = end_ = 0;  // nothing before the line end is kept
    if (!fill()) {
      return;
    }
  }
  const bool carriage_return = buffer_[begin_] == '\r';
  ++begin_;
  ++consumed_;
  ++line_;
  if (carriage_return) {
    if (begin_ == end_) {
      fill();
    }
    if (begin_ < end_ && buffer_[begin_] == '\n') {
      ++begin_;
      ++consumed_;
    }
  }
}

// The common record, one line with no quote and no CR before its line end, found with three
// searches of the whole line instead of a look at every character.
bool CsvReader::take_unquoted(CsvRecord& record) {
  const char* const begin = buffer_.data() + begin_;
  const auto* const line_feed = static_cast<const char*>(std::memchr(begin, '\n', end_ - begin_));
  if (line_feed == nullptr) {
    return false;  // the general scan reads on, or sees the last line of the input
  }
  auto size = static_cast<std::size_t>(line_feed - begin);
  const std::size_t text_size = (size > 0 && begin[size - 1] == '\r') ? size - 1 : size;
  if (std::memchr(begin, '"', text_size) != nullptr ||
      std::memchr(begin, '\r', text_size) != nullptr) {
    return false;
  }
  record.text = std::string_view(begin, text_size);
  record.unquoted = true;
  record.split_ = false;
  ++size;  // the line feed
  begin_ += size;
  consumed_ += size;
  ++line_;
  return true;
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
      while (in < stop) {
        *out++ = *in;
        in += (*in == '"') ? 2 : 1;
      }
      size = static_cast<std::size_t>(out - (data + span.begin));
    }
    record.cells_.emplace_back(data + span.begin, size);
  }
}

bool CsvReader::next(CsvRecord& record) {
  if (!started_) {
    started_ = true;
    while (end_ < 3 && fill()) {
    }
    if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
      begin_ = 3;
      consumed_ = 3;
    }
  }
  for (;;) {
    if (begin_ == end_ && !fill()) {
      return false;
    }
    record.line = line_;
    record.fault = RecordFault::none;
    if (take_unquoted(record)) {
      return true;
    }
    ScanResult result;
    switch (scan(result)) {
      case Scan::need_more:
        if (begin_ == 0 && end_ == capacity()) {
          record.cells_.clear();
          record.split_ = true;
          record.text = {};
          record.unquoted = false;
          record.fault = RecordFault::too_long;
          // Line ends inside the skipped text still count, so later line numbers stay right; a
          // CR in the last byte is left to the skip, which sees whether an LF follows it.
          const std::size_t stop = buffer_[end_ - 1] == '\r' ? end_ - 1 : end_;
          line_ += count_line_ends(buffer_.data(), buffer_.data() + stop);
          skip_to_line_end(stop);
          return true;
        }
        fill();
        continue;
      case Scan::complete:
        take_cells(record);
        record.text = std::string_view(buffer_.data() + begin_, result.text_end - begin_);
        record.unquoted = !result.has_quote;
        break;
      case Scan::fault:
        record.cells_.clear();
        record.split_ = true;
        record.text = {};
        record.unquoted = false;
        record.fault = result.fault;
        line_ += result.line_ends;
        skip_to_line_end(result.next);
        return true;
    }
    line_ += result.line_ends;
    consumed_ += result.next - begin_;
    begin_ = result.next;
    return true;
  }
}

}  // namespace meltredox::batch
