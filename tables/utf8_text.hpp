#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace meltredox::tables {

// Text from a table is UTF-8 once decoded, but a file found to be UTF-8 may still hold an
// ill-formed byte later on. Whatever the engine writes or says is well-formed: each ill-formed
// sequence becomes U+FFFD, one for each maximal subpart (Unicode's recommended practice, which
// Python's "replace" and the browsers' TextDecoder follow), so that the batch program's output,
// a Python DataFrame read with those decoders and the page show the same text.

// The maximal subpart of UTF-8 that begins at `at`, a byte above 127: its length, whether it is
// a whole well-formed sequence (RFC 3629: no overlong forms, no surrogates, nothing above
// U+10FFFF), and whether the text ended inside it (more bytes may yet make it whole). A byte
// that can begin no sequence is a subpart of one byte.
struct Utf8Subpart {
  std::size_t length;
  bool whole;
  bool cut_short;
};
Utf8Subpart utf8_subpart(std::string_view text, std::size_t at);

// The first byte above 127 from `at` on, or the text's end.
std::size_t next_high_byte(std::string_view text, std::size_t at);

namespace detail {
std::size_t ill_formed_from(std::string_view text, std::size_t at);
}  // namespace detail

// The place of the first byte that does not begin a well-formed sequence, or npos. Inline for
// the ASCII that most cells are, eight bytes at a time: every cell written is looked at.
inline std::size_t ill_formed_at(std::string_view text) {
  constexpr std::uint64_t high_bits = 0x8080808080808080U;
  std::size_t at = 0;
  for (; text.size() - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & high_bits) != 0) {
      return detail::ill_formed_from(text, at);
    }
  }
  for (; at < text.size(); ++at) {
    if (static_cast<unsigned char>(text[at]) >= 0x80) {
      return detail::ill_formed_from(text, at);
    }
  }
  return std::string_view::npos;
}

// `text` with every ill-formed sequence as U+FFFD, appended to `out`.
void append_well_formed(std::string& out, std::string_view text);

inline std::string well_formed(std::string_view text) {
  std::string out;
  append_well_formed(out, text);
  return out;
}

}  // namespace meltredox::tables
