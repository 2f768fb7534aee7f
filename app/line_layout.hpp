#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "app/line_field.hpp"
#include "app/number_field.hpp"

namespace meltredox::console {

// The layout of the console's lines, for any collector of bytes `Out` with append(bytes),
// append_line(lead, bytes) and append_blanks(count): the running output, or lines laid out once
// at compile time (FixedLines). Lines end with "\n".

inline constexpr std::size_t text_line_width = 79;

// A line of one blank.
template <class Out>
constexpr void lay_out_blank_line(Out& out) {
  out.append(" \n");
}

// One blank and the text; a text longer than 79 characters goes on as many lines of one blank
// and 79 characters as it needs, the last holding the rest.
template <class Out>
constexpr void lay_out_text_line(Out& out, std::string_view text) {
  do {
    const std::string_view piece = text.substr(0, text_line_width);
    out.append_line(' ', piece);
    text.remove_prefix(piece.size());
  } while (!text.empty());
}

// The fields from left to right, never cut.
template <class Out>
constexpr void lay_out_formatted_line(Out& out, std::initializer_list<LineField> fields) {
  for (const LineField& field : fields) {
    switch (field.kind) {
      case LineField::Kind::blank:
        out.append_blanks(static_cast<std::size_t>(std::max(field.columns, 0)));
        break;
      case LineField::Kind::text:
        // A text wider than its field is written whole: formatted lines are never cut.
        out.append_blanks(
            static_cast<std::size_t>(std::max(field.columns - field.text_columns, 0)));
        out.append(field.text);
        break;
      case LineField::Kind::number: {
        const NumberField digits = format_number_field(field.number);
        out.append({digits.data(), digits.size()});
        break;
      }
    }
  }
  out.append("\n");
}

// Lines that depend on no input (headers, rules, labels), laid out when the program is compiled
// and written in one step. A layout beyond `Capacity` bytes does not compile.
template <std::size_t Capacity>
class FixedLines {
 public:
  constexpr void append(std::string_view bytes) {
    for (const char c : bytes) {
      bytes_[size_++] = c;
    }
  }
  constexpr void append_line(char lead, std::string_view bytes) {
    bytes_[size_++] = lead;
    append(bytes);
    bytes_[size_++] = '\n';
  }
  constexpr void append_blanks(std::size_t count) {
    for (; count > 0; --count) {
      bytes_[size_++] = ' ';
    }
  }
  constexpr std::string_view text() const { return {bytes_.data(), size_}; }
  // The whole slot, the lines and the zeros after them: a copy of all of it has a fixed size.
  constexpr const std::array<char, Capacity>& slot() const { return bytes_; }

 private:
  std::array<char, Capacity> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace meltredox::console
