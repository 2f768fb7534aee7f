#pragma once

#include <cstddef>

namespace meltredox::batch {

// The longest text is 24 characters ("-2.2250738585072014e-308"), but writing works with whole
// blocks of digits and may touch bytes past the text's end: the room it needs after `out`.
inline constexpr std::size_t shortest_double_size = 48;

// Writes `value` in the shortest form that reads back to the same double, exactly the text of
// std::to_chars for it; returns the end of the text. Needs shortest_double_size bytes of room.
char* write_shortest(char* out, double value);

}  // namespace meltredox::batch
