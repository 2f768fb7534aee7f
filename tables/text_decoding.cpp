/*
 * Turns raw input bytes into UTF-8 on top of a small put-back buffer: pull hands out what unread
 * returned before it asks the source for more. start looks at up to eight leading bytes and puts
 * the text back, then read takes a path by encoding_: a plain copy, a scan of ASCII up to the
 * first high byte, or conversion in chunks. The scan settles encoding_ once and puts back what it
 * did not hand on, so the path chosen next meets those bytes first.
 */
#include "tables/text_decoding.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "tables/utf8_text.hpp"

namespace meltredox::tables {

namespace {

constexpr std::size_t raw_chunk_size = 1 << 16;
constexpr char32_t replacement = 0xFFFD;

// Windows-1252 at 0x80-0x9F (the rest is Latin-1); the five bytes it leaves undefined are the
// C1 controls of the same number, as the WHATWG Encoding Standard (and so every browser) maps
// them.
constexpr std::array<char16_t, 32> windows_1252_high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Makes no check of its own: callers pass no surrogate and nothing above U+10FFFF. U+20AC takes
// the three-byte branch and gives E2 82 AC.
void append_utf8(std::vector<char>& out, char32_t c) {
  const auto byte = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
  if (c < 0x80) {
    byte(static_cast<unsigned>(c));
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

enum class Sequence { valid, invalid, incomplete };

// Whether the bytes at hand begin a well-formed UTF-8 sequence, or may once more of them come.
Sequence utf8_sequence(std::string_view bytes) {
  const Utf8Subpart part = utf8_subpart(bytes, 0);
  return part.whole ? Sequence::valid : part.cut_short ? Sequence::incomplete : Sequence::invalid;
}

}  // namespace

DecodingReader::DecodingReader(ReadBytes raw) : raw_(std::move(raw)) {}

// Bytes put back are served alone, even if the buffer has room for more, so a short count does not
// mean the end of the input.
std::size_t DecodingReader::pull(char* buffer, std::size_t capacity) {
  if (ahead_position_ < ahead_.size()) {
    const std::size_t size = std::min(capacity, ahead_.size() - ahead_position_);
    std::memcpy(buffer, ahead_.data() + ahead_position_, size);
    ahead_position_ += size;
    if (ahead_position_ == ahead_.size()) {
      ahead_.clear();
      ahead_position_ = 0;
    }
    return size;
  }
  if (raw_ended_ || capacity == 0) {
    return 0;
  }
  const std::size_t got = raw_(buffer, capacity);
  // A zero from the source is remembered and the source is not asked again. A request for no bytes
  // has returned earlier, as its zero would look like the end.
  raw_ended_ = got == 0;
  return got;
}

void DecodingReader::unread(const char* bytes, std::size_t size) {
  // Inserted before the bytes still waiting, so the input keeps its order; `bytes` must not point
  // into ahead_ itself.
  ahead_.insert(ahead_.begin() + static_cast<std::ptrdiff_t>(ahead_position_), bytes, bytes + size);
}

InputKind DecodingReader::start() {
  if (started_) {
    return kind_;
  }
  started_ = true;
  char head[8];
  std::size_t size = 0;
  // The source may give a few bytes at a time, so this goes on until the longest signature fits or
  // the input ends.
  while (size < sizeof head) {
    const std::size_t got = pull(head + size, sizeof head - size);
    if (got == 0) {
      break;
    }
    size += got;
  }
  const auto starts = [&](std::string_view signature) {
    return size >= signature.size() && std::memcmp(head, signature.data(), signature.size()) == 0;
  };
  std::size_t skip = 0;
  if (starts("PK\x03\x04")) {
    kind_ = InputKind::zip_archive;
  } else if (starts("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    kind_ = InputKind::ole_compound;
  } else if (starts("\xFF\xFE")) {
    encoding_ = TextEncoding::utf16_le;
    skip = 2;
  } else if (starts("\xFE\xFF")) {
    encoding_ = TextEncoding::utf16_be;
    skip = 2;
  } else if (starts("\xEF\xBB\xBF")) {
    encoding_ = TextEncoding::utf8;  // the reader drops the mark
  }
  if (encoding_ != TextEncoding::undecided) {
    decided_at_ = 0;
  }
  // A UTF-16 mark is left out here, or it would be converted to a U+FEFF at the head of the text.
  unread(head + skip, size - skip);
  return kind_;
}

std::size_t DecodingReader::read(char* buffer, std::size_t capacity) {
  if (start() != InputKind::text || capacity == 0) {
    return 0;
  }
  const std::size_t got = read_text(buffer, capacity);
  delivered_ += got;
  return got;
}

std::size_t DecodingReader::read_text(char* buffer, std::size_t capacity) {
  switch (encoding_) {
    case TextEncoding::utf8:
      return pull(buffer, capacity);
    case TextEncoding::undecided:
      return read_undecided(buffer, capacity);
    default:
      return read_converted(buffer, capacity);
  }
}

std::size_t DecodingReader::read_undecided(char* buffer, std::size_t capacity) {
  const std::size_t got = pull(buffer, capacity);
  const std::size_t at = next_high_byte({buffer, got}, 0);
  if (at == got) {
    return got;
  }
  Sequence sequence = utf8_sequence({buffer + at, got - at});
  if (sequence == Sequence::incomplete) {
    // The sequence goes on in the next bytes: read them now, as far as it can reach.
    std::string pending(buffer + at, got - at);
    // The caller's buffer may hold a single byte, so the sequence is completed in `pending`. With
    // C3 at the end of the buffer and 28 next, it turns out invalid and both bytes are put back.
    char more[4];
    while (pending.size() < 4) {
      const std::size_t extra = pull(more, 4 - pending.size());
      if (extra == 0) {
        break;
      }
      pending.append(more, extra);
      sequence = utf8_sequence(pending);
      if (sequence != Sequence::incomplete) {
        break;
      }
    }
    if (sequence == Sequence::incomplete) {
      sequence = Sequence::invalid;  // the input ends inside it
    }
    unread(pending.data(), pending.size());
  } else {
    unread(buffer + at, got - at);
  }
  encoding_ = sequence == Sequence::valid ? TextEncoding::utf8 : TextEncoding::windows_1252;
  // delivered_ does not count this buffer yet: with 100 bytes handed on before and the high byte
  // at index 5, this is 105.
  decided_at_ = delivered_ + at;
  if (at > 0) {
    return at;  // the ASCII before it; the rest comes on the next read
  }
  // Returning 0 here would mean the end of the input. encoding_ is settled by now, so the call
  // takes another branch and does not come back here.
  return read_text(buffer, capacity);
}

std::size_t DecodingReader::read_converted(char* buffer, std::size_t capacity) {
  // A chunk can convert to nothing, as when a lone byte of a UTF-16 unit goes into carry_, so this
  // repeats until there is output or the input ends. The empty last chunk still goes to convert,
  // which may then flush carry_ as U+FFFD.
  while (converted_position_ == converted_.size()) {
    converted_.clear();
    converted_position_ = 0;
    raw_chunk_.resize(raw_chunk_size);
    const std::size_t got = pull(raw_chunk_.data(), raw_chunk_.size());
    convert(raw_chunk_.data(), got, got == 0);
    if (got == 0 && converted_.empty()) {
      return 0;
    }
  }
  const std::size_t size = std::min(capacity, converted_.size() - converted_position_);
  std::memcpy(buffer, converted_.data() + converted_position_, size);
  converted_position_ += size;
  return size;
}

void DecodingReader::convert(const char* bytes, std::size_t size, bool last) {
  if (encoding_ == TextEncoding::windows_1252) {
    for (std::size_t i = 0; i < size; ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b < 0x80) {
        converted_.push_back(static_cast<char>(b));
      } else {
        append_utf8(converted_, b < 0xA0 ? windows_1252_high[b - 0x80] : char32_t{b});
      }
    }
    return;
  }
  // UTF-16: code units of two bytes, a pair of surrogates for a character beyond U+FFFF; an
  // unpaired surrogate or a lone last byte becomes U+FFFD.
  const bool little = encoding_ == TextEncoding::utf16_le;
  // What the previous chunk left over comes first, which keeps the two-byte units aligned across
  // chunks.
  carry_.append(bytes, size);
  std::size_t i = 0;
  const auto unit_at = [&](std::size_t k) {
    const auto a = static_cast<unsigned char>(carry_[k]);
    const auto b = static_cast<unsigned char>(carry_[k + 1]);
    return static_cast<char32_t>(little ? (b << 8) | a : (a << 8) | b);
  };
  while (i + 2 <= carry_.size()) {
    const char32_t unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 4 > carry_.size()) {
        if (!last) {
          break;  // its partner comes with the next bytes
        }
        append_utf8(converted_, replacement);
        i += 2;
        continue;
      }
      const char32_t next = unit_at(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        append_utf8(converted_, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        i += 4;
      } else {
        append_utf8(converted_, replacement);
        // Only the high surrogate is used up: the unit after it may be a plain character or begin
        // a pair of its own.
        i += 2;
      }
      continue;
    }
    append_utf8(converted_, unit >= 0xDC00 && unit <= 0xDFFF ? replacement : unit);
    i += 2;
  }
  // At most three bytes stay, a high surrogate and an odd byte; after the last chunk, no more than
  // the odd byte.
  carry_.erase(0, i);
  if (last && !carry_.empty()) {
    append_utf8(converted_, replacement);
    carry_.clear();
  }
}

std::string encoding_notice(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::windows_1252:
      return "the input is not UTF-8: read as Windows-1252 (cp1252, in which Excel on Windows "
             "saves a CSV file)";
    case TextEncoding::utf16_le:
      return "the input is UTF-16 (little-endian, with a byte-order mark): read as such";
    case TextEncoding::utf16_be:
      return "the input is UTF-16 (big-endian, with a byte-order mark): read as such";
    default:
      return {};
  }
}

std::string workbook_refusal(InputKind kind) {
  // Starts with the closing parenthesis that both messages below leave open.
  const std::string advice =
      "): save it as CSV, or use meltredox.read_table or the web page, which read workbooks";
  switch (kind) {
    case InputKind::zip_archive:
      return "the input is a spreadsheet, not CSV text (a ZIP archive, as an .xlsx or .ods "
             "workbook is" +
             advice;
    case InputKind::ole_compound:
      return "the input is a spreadsheet, not CSV text (an .xls workbook of Excel 97-2003" + advice;
    case InputKind::text:
      return {};
  }
  return {};
}

}  // namespace meltredox::tables
