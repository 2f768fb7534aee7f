#pragma once

#include <string>
#include <string_view>

namespace meltredox::tables {

// Input text with its control characters as '?' and each ill-formed UTF-8 sequence as U+FFFD
// (tables/utf8_text.hpp): a message naming a header keeps all of it, but a NUL would end it
// wherever it is passed on as a C string (what(), printf, a JavaScript string from a C one), a
// line end or an escape would garble a terminal, and a stray byte would make the message, and
// the output cell that holds it, no UTF-8.
std::string without_controls(std::string_view text);

// Input text made safe to show in a message, as above, cut after 40 bytes (at a character
// boundary) and marked with "...". The cut is made in the well-formed text, so that a cell read
// from the bytes of a file and the same cell already decoded (a Python string, the page's) are
// shown alike.
std::string printable(std::string_view text);

// The same in double quotes, for a cell's content.
std::string quote_cell(std::string_view cell);

}  // namespace meltredox::tables
