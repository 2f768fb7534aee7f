#include "tables/printable.hpp"

namespace meltredox::tables {

namespace {

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

}  // namespace

std::string without_controls(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (is_control(static_cast<unsigned char>(c))) {
      c = '?';
    }
  }
  return out;
}

std::string printable(std::string_view text) {
  constexpr std::size_t shown = 40;
  std::size_t end = text.size();
  if (end > shown) {
    end = shown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
      --end;  // do not cut a UTF-8 character in two
    }
  }
  std::string out = without_controls(text.substr(0, end));
  if (end < text.size()) {
    out += "...";
  }
  return out;
}

std::string quote_cell(std::string_view cell) {
  std::string quoted(1, '"');
  quoted += printable(cell);
  quoted += '"';
  return quoted;
}

}  // namespace meltredox::tables
