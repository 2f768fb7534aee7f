/*
 * Makes input text fit for messages: ill-formed UTF-8 is repaired first, the cut comes next where
 * one is made, and control characters are replaced last, byte for byte.
 */
#include "tables/printable.hpp"

#include "tables/utf8_text.hpp"

namespace meltredox::tables {

namespace {

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

void replace_controls(std::string& text) {
  for (char& c : text) {
    if (is_control(static_cast<unsigned char>(c))) {
      c = '?';
    }
  }
}

}  // namespace

std::string without_controls(std::string_view text) {
  std::string out = well_formed(text);
  replace_controls(out);
  return out;
}

std::string printable(std::string_view text) {
  constexpr std::size_t shown = 40;
  std::string out = well_formed(text);
  if (out.size() > shown) {
    std::size_t end = shown;
    // Continuation bytes start with the bits 10: a three-byte character starting at index 39 moves
    // the cut from 40 to 39 and is dropped whole.
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0U) == 0x80U) {
      --end;  // do not cut a UTF-8 character in two
    }
    out.resize(end);
    out += "...";
  }
  replace_controls(out);
  return out;
}

std::string quote_cell(std::string_view cell) {
  std::string quoted(1, '"');
  quoted += printable(cell);
  quoted += '"';
  return quoted;
}

}  // namespace meltredox::tables
