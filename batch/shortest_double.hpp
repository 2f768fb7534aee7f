#pragma once

#include <cstddef>
#include <cstdint>

namespace meltredox::batch {

// The longest text is 24 characters ("-2.2250738585072014e-308"), but writing works with whole
// blocks of digits and may touch bytes past the text's end: the room it needs after `out`.
inline constexpr std::size_t shortest_double_size = 48;

// |value| = significand * 10^exponent with the fewest digits that read back to the value;
// significand 0 for zeros, infinities and NaNs, which are written by name.
struct ShortestDecimal {
  std::uint64_t significand;
  int exponent;
};

ShortestDecimal shortest_decimal(double value);

// Writes `value`, whose shortest decimal is `decimal`, exactly as std::to_chars writes it;
// returns the end of the text. Needs shortest_double_size bytes of room. Finding the digits
// and laying them out are apart so that a caller with many values can find the digits of one
// while it lays out another: each is a long chain of dependent steps, and the processor
// overlaps independent ones.
char* write_decimal(char* out, double value, ShortestDecimal decimal);

// Both steps for one value.
inline char* write_shortest(char* out, double value) {
  return write_decimal(out, value, shortest_decimal(value));
}

// `count` values as CSV cells, each after a comma (the first only if `comma_first`). Needs
// count * (shortest_double_size + 1) bytes.
char* write_shortest_cells(char* out, const double* values, std::size_t count, bool comma_first);

}  // namespace meltredox::batch
