#pragma once

#include <string>
#include <string_view>

namespace meltredox::tables {

// Input text with its control characters as '?': a message naming a header keeps all of it, but
// a NUL would end it wherever it is passed on as a C string (what(), printf, a JavaScript
// string from a C one), and a line end or an escape would garble a terminal.
std::string without_controls(std::string_view text);

// Input text made safe to show in a message: control characters as '?', text beyond 40 bytes
// cut off (at a character boundary) and marked with "...".
std::string printable(std::string_view text);

// The same in double quotes, for a cell's content.
std::string quote_cell(std::string_view cell);

}  // namespace meltredox::tables
