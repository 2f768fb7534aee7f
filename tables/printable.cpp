#include "tables/printable.hpp"

namespace meltredox::tables {

std::string printable(std::string_view text) {
  constexpr std::size_t shown = 40;
  std::size_t end = text.size();
  if (end > shown) {
    end = shown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
      --end;  // do not cut a UTF-8 character in two
    }
  }
  std::string out;
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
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
