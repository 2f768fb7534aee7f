#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/byte_stream.hpp"

namespace meltredox::tables {

// The encodings a CSV table comes in. UTF-8 is the rule; Excel on Windows saves "CSV" in
// Windows-1252, and "Unicode text" in UTF-16 with a byte-order mark.
enum class TextEncoding : std::uint8_t {
  undecided,     // nothing but ASCII so far, which reads the same in all of them
  utf8,          // the first byte above 127 began a valid UTF-8 sequence, or a UTF-8 mark led
  windows_1252,  // it did not: every byte is then a Windows-1252 character
  utf16_le,      // byte-order mark FF FE
  utf16_be,      // byte-order mark FE FF
};

// What the first bytes of an input say it is.
enum class InputKind : std::uint8_t {
  text,
  zip_archive,   // PK 03 04: an .xlsx or .ods workbook (or another ZIP archive)
  ole_compound,  // D0 CF 11 E0 A1 B1 1A E1: an .xls workbook of Excel 97-2003
};

// Reads an input as UTF-8 text, whatever of the encodings above it is in: UTF-8 passes as it
// is, Windows-1252 and UTF-16 are converted. The encoding is decided once, as early as the input
// tells it: by a byte-order mark, or else by the first byte above 127, which either begins a
// valid UTF-8 sequence (the input is UTF-8 from there on, and a later invalid byte stays what it
// is) or does not (the input is Windows-1252, its ASCII before that being the same in both).
// So a stream is never read twice and nothing is held back but one sequence. No I/O of its own.
class DecodingReader {
 public:
  explicit DecodingReader(ReadBytes raw);

  // Looks at the first bytes (once; `read` calls it too).
  InputKind start();
  // Fills `buffer` with the next UTF-8 bytes; 0 at the end of the input.
  std::size_t read(char* buffer, std::size_t capacity);
  TextEncoding encoding() const { return encoding_; }
  // Where in the UTF-8 bytes read the encoding was decided (0 for a byte-order mark; the first
  // byte above 127 otherwise), or none while undecided: the same whatever the sizes of the reads,
  // so that a caller can say so at the same place of its output every time.
  std::uint64_t decided_at() const { return decided_at_; }
  static constexpr std::uint64_t undecided_yet = UINT64_MAX;

 private:
  std::size_t pull(char* buffer, std::size_t capacity);
  void unread(const char* bytes, std::size_t size);
  std::size_t read_text(char* buffer, std::size_t capacity);
  std::size_t read_undecided(char* buffer, std::size_t capacity);
  std::size_t read_converted(char* buffer, std::size_t capacity);
  void convert(const char* bytes, std::size_t size, bool last);

  ReadBytes raw_;
  bool started_ = false;
  InputKind kind_ = InputKind::text;
  TextEncoding encoding_ = TextEncoding::undecided;
  std::vector<char> ahead_;  // bytes read but not yet handed on, from ahead_position_
  std::size_t ahead_position_ = 0;
  std::vector<char> raw_chunk_;
  std::vector<char> converted_;  // converted bytes not yet handed on, from converted_position_
  std::size_t converted_position_ = 0;
  std::string carry_;  // an odd byte or a high surrogate of UTF-16 awaiting the rest
  bool raw_ended_ = false;
  std::uint64_t delivered_ = 0;  // UTF-8 bytes handed on
  std::uint64_t decided_at_ = undecided_yet;
};

// "the input is not UTF-8: ..." for an input read in another encoding; "" for UTF-8 and ASCII.
std::string encoding_notice(TextEncoding encoding);

// Why an input that is no text is refused; "" for text.
std::string workbook_refusal(InputKind kind);

}  // namespace meltredox::tables
