#pragma once

#include <string_view>

namespace meltredox::console {

// One field of a formatted line.
struct LineField {
  enum class Kind { blank, text, number };
  Kind kind;
  int columns = 0;        // blank and text fields
  std::string_view text;  // text field
  int text_columns = 0;   // the columns the text takes on the console
  double number = 0.0;    // number field
};

// `columns` blanks.
constexpr LineField blank_field(int columns) {
  return {LineField::Kind::blank, columns, {}, 0, 0.0};
}

// `text` right-aligned in `columns` columns, one column per byte.
constexpr LineField text_field(int columns, std::string_view text) {
  return {LineField::Kind::text, columns, text, static_cast<int>(text.size()), 0.0};
}

// The same for a text whose bytes are not one column each: it is padded by its columns.
constexpr LineField text_field(int columns, std::string_view text, int text_columns) {
  return {LineField::Kind::text, columns, text, text_columns, 0.0};
}

// `value` with two decimals in 10 columns (see format_number_field).
constexpr LineField number_field(double value) {
  return {LineField::Kind::number, 0, {}, 0, value};
}

}  // namespace meltredox::console
