#include "tables/split_points.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>

#include "tables/header_match.hpp"
#include "tables/number_cell.hpp"
#include "tables/text_decoding.hpp"

namespace meltredox::tables {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A record as a reader took it.
struct Mark {
  std::uint64_t offset;
  std::uint64_t line;
  std::uint64_t lines;
  RecordKind kind;
  RecordFault fault;

  friend bool operator==(const Mark&, const Mark&) = default;
};

Mark mark_of(const CsvRecord& record) {
  return {record.offset, record.line, record.lines, record.kind, record.fault};
}

// These bytes, one span after the other, then the end of the input.
ReadBytes spans_reader(std::vector<std::string_view> spans) {
  return
      [spans = std::move(spans), k = std::size_t{0}](char* buffer, std::size_t capacity) mutable {
        while (k < spans.size() && spans[k].empty()) {
          ++k;
        }
        if (k == spans.size()) {
          return std::size_t{0};
        }
        const std::size_t size = std::min(capacity, spans[k].size());
        std::memcpy(buffer, spans[k].data(), size);
        spans[k].remove_prefix(size);
        return size;
      };
}

// What the reader of a part takes from these bytes.
struct Reading {
  std::vector<Mark> marks;
  char separator = 0;
  std::uint64_t consumed = 0;
};

Reading read_again(std::vector<std::string_view> spans, char separator, std::size_t record_bytes) {
  // A record limit that these bytes cannot reach reads them as the run's limit does, in a buffer
  // of their size rather than of the largest record.
  std::size_t size = 0;
  for (const std::string_view span : spans) {
    size += span.size();
  }
  CsvReader reader(spans_reader(std::move(spans)), separator, std::min(record_bytes, size));
  Reading reading;
  CsvRecord record;
  while (reader.next(record)) {
    reading.marks.push_back(mark_of(record));
  }
  reading.separator = reader.separator();
  reading.consumed = reader.bytes_consumed();
  return reading;
}

// Whether a part whose first byte above 127 begins `bytes` reads as UTF-8: the decoder is asked,
// behind a blank, so that the bytes are not taken for the signature of a whole input.
bool reads_as_utf8(std::string_view bytes) {
  DecodingReader decoder(spans_reader({" ", bytes}));
  char sink[16];
  while (decoder.encoding() == TextEncoding::undecided && decoder.read(sink, sizeof sink) > 0) {
  }
  return decoder.encoding() == TextEncoding::utf8;
}

bool is_utf16(TextEncoding encoding) {
  return encoding == TextEncoding::utf16_le || encoding == TextEncoding::utf16_be;
}

class Splitter {
 public:
  Splitter(ReadBytes read, const SplitOptions& options)
      : raw_(std::move(read)),
        options_(options),
        reach_(2 * std::max<std::size_t>(options.record_bytes, 4) + 1024),
        decoder_([this](char* buffer, std::size_t capacity) { return read_raw(buffer, capacity); }),
        reader_(
            [this](char* buffer, std::size_t capacity) { return read_decoded(buffer, capacity); },
            options.separator, options.record_bytes) {}

  TableSplit run() {
    const bool text = decoder_.start() == InputKind::text;
    splittable_ = text && !is_utf16(decoder_.encoding());
    if (text && read_header()) {
      while (reader_.next(record_)) {
        take(record_);
      }
    }
    // Whatever the reader left unread (after a header that cannot be read) still belongs to the
    // one part.
    char rest[1 << 12];
    while (!raw_ended_ && read_raw(rest, sizeof rest) > 0) {
    }
    return finish();
  }

 private:
  // A part's start: the input's, or a cut.
  struct Cut {
    std::uint64_t offset = 0;  // in the reader's bytes
    std::uint64_t raw = 0;     // in the input's
    std::uint64_t first_row = 0;
    std::uint64_t first_line = 1;
    // A part of a UTF-8 table that begins after the byte that decided it decides on its own,
    // at its first byte above 127: that byte is looked for until found.
    bool decides_alone = false;
  };

  std::size_t read_raw(char* buffer, std::size_t capacity) {
    const std::size_t got = raw_(buffer, capacity);
    raw_ended_ = got == 0;
    if (keep_raw_) {
      raw_kept_.append(buffer, got);
    }
    raw_read_ += got;
    return got;
  }

  // The reader's bytes pass through the window on their way: the cuts are checked on them.
  std::size_t read_decoded(char* buffer, std::size_t capacity) {
    const std::size_t got = decoder_.read(buffer, capacity);
    window_.append(buffer, got);
    delivered_ += got;
    return got;
  }

  std::string_view window(std::uint64_t begin, std::uint64_t end) const {
    return std::string_view(window_).substr(begin - window_begin_, end - begin);
  }

  // Until the header, the input's bytes are the reader's (whatever encoding decides later, what
  // comes before its deciding byte is ASCII); those before the current record are not needed.
  void forget_raw_before(std::uint64_t offset) {
    if (offset > raw_kept_begin_ && offset <= raw_read_) {
      raw_kept_.erase(0, offset - raw_kept_begin_);
      raw_kept_begin_ = offset;
    }
  }

  bool read_header() {
    bool first = true;
    while (reader_.next(record_)) {
      if (first) {
        first = false;
        bom_ = window_.compare(0, byte_order_mark.size(), byte_order_mark) == 0 &&
               record_.offset == byte_order_mark.size();
      }
      if (record_.kind != RecordKind::row) {
        forget_raw_before(record_.offset);
        forget_window_before(record_.offset);
        continue;
      }
      if (record_.fault != RecordFault::none) {
        splittable_ = false;
        return false;
      }
      find_fraction_column(record_);
      take_header(record_);
      return true;
    }
    splittable_ = false;
    return false;
  }

  // A part's rows are judged with the percentages of the Fe3+/ΣFe column before them (a value
  // below 1 after one is a percentage too), which a part computed apart does not see: a table
  // with a percentage in that column stays whole.
  void find_fraction_column(CsvRecord& header) {
    const std::vector<std::string_view>& cells = header.cells();
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (const std::optional<ColumnMeaning> meaning = match_column(cells[c]);
          meaning && meaning->field == Field::fe3_fet) {
        fraction_column_ = c;
        return;
      }
    }
  }

  bool holds_percentage(CsvRecord& record) const {
    std::string_view cell;
    if (record.unquoted && record.fault == RecordFault::none) {
      std::string_view rest = record.text;
      for (std::size_t c = 0; c < fraction_column_; ++c) {
        const std::size_t at = rest.find(reader_.separator());
        if (at == std::string_view::npos) {
          return false;
        }
        rest.remove_prefix(at + 1);
      }
      cell = rest.substr(0, rest.find(reader_.separator()));
    } else {
      const std::vector<std::string_view>& cells = record.cells();
      if (fraction_column_ >= cells.size()) {
        return false;
      }
      cell = cells[fraction_column_];
    }
    double value = 0.0;
    return parse_decimal(cell, value, reader_.separator() != ',') == NumberFault::none &&
           value > 1.0 && value <= 100.0;
  }

  void take_header(const CsvRecord& record) {
    const std::uint64_t begin = record.offset;
    const std::uint64_t end = reader_.bytes_consumed();
    const TextEncoding encoding = decoder_.encoding();
    const std::uint64_t decided_at = decoder_.decided_at();
    const bool decided_in_header = decided_at >= begin && decided_at < end;
    windows_1252_ = encoding == TextEncoding::windows_1252;
    cuts_.push_back({});
    keep_raw_ = false;
    if (is_utf16(encoding) || (windows_1252_ && !decided_in_header)) {
      splittable_ = false;  // the parts would not read the header's bytes as the whole does
      raw_kept_.clear();
      return;
    }
    // Only a byte every part reads first decides every part alike.
    last_encoding_ = encoding;
    alone_after_ =
        encoding == TextEncoding::utf8 && !(bom_ && decided_at == 0) && !decided_in_header
            ? decided_at
            : UINT64_MAX;
    map_offset_ = map_raw_ = begin;
    const std::uint64_t raw_end = raw_offset(end);
    header_.header_lines = record.lines;
    header_.header_line = record.line;
    header_.separator = reader_.separator();
    if (bom_) {
      header_.header.assign(byte_order_mark);
      header_.header_ranges.push_back({0, byte_order_mark.size()});
      prefix_.assign(byte_order_mark);
    }
    header_.header.append(raw_kept_, begin - raw_kept_begin_, raw_end - begin);
    header_.header_ranges.push_back({begin, raw_end});
    prefix_.append(window(begin, end));
    raw_kept_.clear();
    raw_kept_.shrink_to_fit();
    header_mark_ = {bom_ ? byte_order_mark.size() : 0, 1, record.lines, RecordKind::row,
                    RecordFault::none};
  }

  // The input's offset of a reader's byte at or after the last one asked for: the same but in
  // Windows-1252, where every byte of the input is one character of the reader's UTF-8.
  std::uint64_t raw_offset(std::uint64_t offset) {
    if (windows_1252_) {
      for (const char c : window(map_offset_, offset)) {
        map_raw_ += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
      }
    } else {
      map_raw_ += offset - map_offset_;
    }
    map_offset_ = offset;
    return map_raw_;
  }

  // An encoding decided after the header: Windows-1252 would be said in one part only and read
  // otherwise by the others; UTF-8 is followed by each part on its own.
  void follow_encoding() {
    const TextEncoding encoding = decoder_.encoding();
    if (encoding == last_encoding_) {
      return;
    }
    last_encoding_ = encoding;
    if (encoding == TextEncoding::utf8) {
      alone_after_ = decoder_.decided_at();
    } else {
      splittable_ = false;
    }
  }

  std::uint64_t target(std::size_t k) const {
    const std::uint64_t parts = options_.parts;
    return options_.size / parts * k + options_.size % parts * k / parts;
  }

  bool cut_due(std::uint64_t raw) const {
    const std::uint64_t part_rows = rows_ - cuts_.back().first_row;
    if (part_rows == 0) {
      return false;
    }
    if (options_.rows_per_part > 0) {
      return part_rows >= options_.rows_per_part;
    }
    return next_target_ < options_.parts && options_.size > 0 && raw >= target(next_target_);
  }

  // Whether the reader of a part that ends here and of one that begins here, each with the
  // header before it, takes the records the whole run takes.
  bool cut_holds(const CsvRecord& record) const {
    const std::uint64_t begin = record.offset;
    const std::uint64_t end = reader_.bytes_consumed();
    const auto expected_header = [this](const Reading& reading) {
      return !reading.marks.empty() && reading.marks.front() == header_mark_ &&
             reading.separator == header_.separator;
    };
    // A faulty record of this part may have been read over lines up to here and beyond: read
    // from the first of them to here, the verdicts must be the same.
    const auto faulty = std::find_if(marks_.begin(), marks_.end(), [this](const Mark& mark) {
      return mark.offset >= cuts_.back().offset && mark.fault != RecordFault::none;
    });
    if (faulty != marks_.end()) {
      const Reading reading = read_again({prefix_, window(faulty->offset, begin)},
                                         options_.separator, options_.record_bytes);
      const auto count = static_cast<std::size_t>(marks_.end() - faulty);
      if (!expected_header(reading) || reading.marks.size() != count + 1) {
        return false;
      }
      for (std::size_t k = 0; k < count; ++k) {
        Mark mark = faulty[static_cast<std::ptrdiff_t>(k)];
        mark.offset = mark.offset - faulty->offset + prefix_.size();
        mark.line = mark.line - faulty->line + header_mark_.lines + 1;
        if (reading.marks[k + 1] != mark) {
          return false;
        }
      }
    }
    // The header and this row, read together, must stay the two records they are. The verdict on
    // a faulty row may rest on lines after its first: those are read when the part ends.
    const Reading reading =
        read_again({prefix_, window(begin, end)}, options_.separator, options_.record_bytes);
    if (!expected_header(reading) || reading.marks.size() != 2 ||
        reading.consumed != prefix_.size() + (end - begin)) {
      return false;
    }
    Mark row = reading.marks[1];
    if (record.fault != RecordFault::none && row.fault != RecordFault::none) {
      row.fault = record.fault;
    }
    return row == Mark{prefix_.size(), header_mark_.lines + 1, record.lines, RecordKind::row,
                       record.fault};
  }

  void cut(const CsvRecord& record, std::uint64_t raw) {
    cuts_.push_back({record.offset, raw, rows_, record.line, record.offset > alone_after_});
    while (next_target_ < options_.parts && target(next_target_) <= raw) {
      ++next_target_;
    }
  }

  // A part of a UTF-8 table that decides alone: its first byte above 127 must read as UTF-8, or
  // the part is joined to the one before it, which then holds that byte first, and so on.
  void check_first_high_byte(const CsvRecord& record) {
    const std::string_view bytes = window(record.offset, reader_.bytes_consumed());
    const auto high = std::find_if(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (high == bytes.end()) {
      return;
    }
    const std::uint64_t at = record.offset + static_cast<std::uint64_t>(high - bytes.begin());
    if (!reads_as_utf8(window(at, std::min(at + 4, delivered_)))) {
      // The first part never decides alone: it holds the deciding byte, or begins before it.
      do {
        cuts_.pop_back();
      } while (cuts_.back().decides_alone);
    }
    cuts_.back().decides_alone = false;  // decided
  }

  void take(CsvRecord& record) {
    follow_encoding();
    const bool row = record.kind == RecordKind::row;
    if (splittable_ && row && fraction_column_ != none && holds_percentage(record)) {
      splittable_ = false;
    }
    if (!splittable_) {
      rows_ += row ? 1 : 0;
      forget_window_before(reader_.bytes_consumed());
      return;
    }
    const std::uint64_t raw = raw_offset(record.offset);
    if (row && cut_due(raw) && cut_holds(record)) {
      cut(record, raw);
    }
    if (cuts_.back().decides_alone) {
      check_first_high_byte(record);
    }
    rows_ += row ? 1 : 0;
    if (record.fault != RecordFault::none || !marks_.empty()) {
      marks_.push_back(mark_of(record));
    }
    // A verdict rests on at most a buffer of the reader's: faulty records further back matter no
    // more, and records before the first faulty one are not read again.
    while (!marks_.empty() && (marks_.front().fault == RecordFault::none ||
                               marks_.front().offset + reach_ < record.offset)) {
      marks_.pop_front();
    }
    const std::uint64_t consumed = reader_.bytes_consumed();
    raw_offset(consumed);
    forget_window_before(marks_.empty() ? consumed : std::min(marks_.front().offset, consumed));
  }

  // Now and then, not at every record, so that moving what is kept costs little.
  void forget_window_before(std::uint64_t offset) {
    const std::uint64_t unneeded = offset - window_begin_;
    if (unneeded > (1 << 16) && unneeded > window_.size() / 2) {
      window_.erase(0, unneeded);
      window_begin_ = offset;
    }
  }

  TableSplit finish() {
    TableSplit split = std::move(header_);
    if (cuts_.empty()) {
      cuts_.push_back({});
    }
    if (!splittable_) {
      cuts_.resize(1);
    }
    for (std::size_t k = 0; k < cuts_.size(); ++k) {
      const bool last = k + 1 == cuts_.size();
      split.parts.push_back({{cuts_[k].raw, last ? raw_read_ : cuts_[k + 1].raw},
                             cuts_[k].first_row,
                             (last ? rows_ : cuts_[k + 1].first_row) - cuts_[k].first_row,
                             cuts_[k].first_line});
    }
    return split;
  }

  ReadBytes raw_;
  SplitOptions options_;
  std::uint64_t reach_;
  std::uint64_t raw_read_ = 0;
  bool raw_ended_ = false;
  bool keep_raw_ = true;  // until the header is taken, its bytes as the input has them
  std::string raw_kept_;
  std::uint64_t raw_kept_begin_ = 0;
  DecodingReader decoder_;
  std::string window_;  // the reader's bytes from window_begin_ to delivered_
  std::uint64_t window_begin_ = 0;
  std::uint64_t delivered_ = 0;
  CsvReader reader_;
  CsvRecord record_;

  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t fraction_column_ = none;
  bool splittable_ = true;
  bool bom_ = false;
  bool windows_1252_ = false;
  TextEncoding last_encoding_ = TextEncoding::undecided;
  std::uint64_t alone_after_ = UINT64_MAX;  // parts beginning after this byte decide alone
  std::uint64_t map_offset_ = 0;            // raw_offset's last answer
  std::uint64_t map_raw_ = 0;
  TableSplit header_;   // the header's fields, before the parts
  std::string prefix_;  // what a part's reader reads first: the header in the reader's bytes
  Mark header_mark_{};
  std::vector<Cut> cuts_;
  std::deque<Mark> marks_;  // the records from the oldest faulty one in reach
  std::uint64_t rows_ = 0;
  std::size_t next_target_ = 1;
};

}  // namespace

TableSplit split_points(ReadBytes read, const SplitOptions& options) {
  return Splitter(std::move(read), options).run();
}

std::uint64_t input_line(const TableSplit& split, std::size_t part, std::uint64_t line) {
  if (part == 0 || part >= split.parts.size()) {
    return line;
  }
  if (line <= split.header_lines) {
    return split.header_line + line - 1;
  }
  return split.parts[part].first_line + line - 1 - split.header_lines;
}

}  // namespace meltredox::tables
