#pragma once

#include <cstddef>

namespace meltredox::batch {

// Room for any double in its shortest form: "-2.2250738585072014e-308" has 24 characters.
inline constexpr std::size_t shortest_double_size = 32;

// Writes `value` in the shortest form that reads back to the same double, exactly the text of
// std::to_chars(out, out + shortest_double_size, value); returns the end of the text.
char* write_shortest(char* out, double value);

}  // namespace meltredox::batch
