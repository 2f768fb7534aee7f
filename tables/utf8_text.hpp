#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace meltredox::tables {

// Text from a table is UTF-8 once decoded, but a file found to be UTF-8 may still hold an
// ill-formed byte later on. Whatever the engine writes or says is well-formed: each ill-formed
// sequence becomes U+FFFD, one for each maximal subpart (Unicode's recommended practice, which
// Python's "replace" and the browsers' TextDecoder follow), so that the batch program's output,
// a Python DataFrame read with those decoders and the page show the same text.

// The place of the first byte that does not begin a well-formed sequence, or npos.
std::size_t ill_formed_at(std::string_view text);

// `text` with every ill-formed sequence as U+FFFD, appended to `out`.
void append_well_formed(std::string& out, std::string_view text);

inline std::string well_formed(std::string_view text) {
  std::string out;
  append_well_formed(out, text);
  return out;
}

}  // namespace meltredox::tables
