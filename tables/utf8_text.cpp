/*
 * Checks UTF-8 one sequence at a time and repairs text that is not well formed. next_high_byte
 * skips ASCII, utf8_subpart judges what begins at the byte found, and the length it gives tells
 * the caller how far to move on, whole sequence or not. append_well_formed copies the text
 * unchanged up to the first bad place and walks the rest.
 */
#include "tables/utf8_text.hpp"

#include <cstdint>
#include <cstring>

namespace meltredox::tables {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

}  // namespace

Utf8Subpart utf8_subpart(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  // The lead byte narrows only the second byte: E0 needs A0 or above to bar overlong forms, ED at
  // most 9F to bar surrogates, F4 at most 8F to stay within U+10FFFF.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {1, false, false};
  }
  std::size_t taken = 1;
  while (taken < length && at + taken < text.size()) {
    const auto b = static_cast<unsigned char>(text[at + taken]);
    if (b < (taken == 1 ? low : 0x80) || b > (taken == 1 ? high : 0xBF)) {
      // The offending byte is not counted, so it is judged afresh: E2 82 41 gives length 2, and 41
      // stays a letter.
      return {taken, false, false};
    }
    ++taken;
  }
  return {taken, taken == length, taken < length};
}

// Eight bytes at a time, since most cells are ASCII.
std::size_t next_high_byte(std::string_view text, std::size_t at) {
  constexpr std::uint64_t high_bits = 0x8080808080808080U;
  // `at` must not be past the end, or the unsigned difference wraps.
  while (text.size() - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & high_bits) != 0) {
      break;
    }
    at += 8;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) {
    ++at;
  }
  return at;
}

namespace detail {

std::size_t ill_formed_from(std::string_view text, std::size_t at) {
  for (at = next_high_byte(text, at); at < text.size(); at = next_high_byte(text, at)) {
    const Utf8Subpart part = utf8_subpart(text, at);
    if (!part.whole) {
      return at;
    }
    at += part.length;
  }
  return std::string_view::npos;
}

}  // namespace detail

void append_well_formed(std::string& out, std::string_view text) {
  const std::size_t bad = ill_formed_at(text);
  if (bad == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.reserve(out.size() + text.size() + 8);
  out.append(text.substr(0, bad));
  std::size_t at = bad;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      out += text[at++];
      continue;
    }
    const Utf8Subpart part = utf8_subpart(text, at);
    if (part.whole) {
      out.append(text.substr(at, part.length));
    } else {
      out.append(replacement);
    }
    at += part.length;
  }
}

}  // namespace meltredox::tables
