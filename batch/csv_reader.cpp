#include "batch/csv_reader.hpp"

#include <algorithm>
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
      return "the row is longer than the reader's buffer";
  }
  return "";
}

CsvReader::CsvReader(ReadBytes read, std::size_t buffer_size)
    : read_(std::move(read)), buffer_(std::max<std::size_t>(buffer_size, 4)) {}

bool CsvReader::fill() {
  if (input_ended_) {
    return false;
  }
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) {
    return false;  // no room: the caller treats the record as too long
  }
  const std::size_t got = read_(buffer_.data() + end_, buffer_.size() - end_);
  if (got == 0) {
    input_ended_ = true;
    return false;
  }
  end_ += got;
  return true;
}

CsvReader::Scan CsvReader::end_of_record(std::size_t pos, ScanResult& result) const {
  const char* data = buffer_.data();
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
        result.next = pos;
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
    while (pos < end && data[pos] != ',' && data[pos] != '\n' && data[pos] != '\r') {
      ++pos;
    }
    if (pos == end && !input_ended_) {
      return Scan::need_more;
    }
    spans_.push_back({begin, pos - begin, false});
    if (pos == end) {
      result.next = pos;  // the last record of an input without a final line end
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

void CsvReader::take_cells(CsvRecord& record) {
  char* data = buffer_.data();
  record.cells.clear();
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
    record.cells.emplace_back(data + span.begin, size);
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
    ScanResult result;
    switch (scan(result)) {
      case Scan::need_more:
        if (begin_ == 0 && end_ == buffer_.size()) {
          record.cells.clear();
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
        break;
      case Scan::fault:
        record.cells.clear();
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
