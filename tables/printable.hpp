#pragma once

#include <string>
#include <string_view>

namespace meltredox::tables {

// Input text made safe to show in a message: control characters as '?', text beyond 40 bytes
// cut off (at a character boundary) and marked with "...".
std::string printable(std::string_view text);

// The same in double quotes, for a cell's content.
std::string quote_cell(std::string_view cell);

}  // namespace meltredox::tables
