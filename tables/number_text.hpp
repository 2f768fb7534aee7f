#pragma once

#include <cstddef>
#include <string>

namespace meltredox::tables {

// Numbers as text, the same characters in every build: written from Dragonbox's shortest
// digits in std::to_chars's layout, read with std::from_chars where the standard library has it
// for double and with fast_float where it has not (Emscripten's libc++).

// The room write_number needs after `out`.
inline constexpr std::size_t number_text_size = 48;

// The longest significant-digit count asked for; more adds nothing to a double.
inline constexpr int max_digits = 17;

// `digits` 0: the shortest text that reads back to the same double, exactly as
// std::to_chars(value) writes it (`0.14812283539701052`, `1e-07`, `1e+16`, `-0`, `nan`, `inf`).
// 1 to 17: that many significant digits as std::to_chars(value, general, digits) and printf's
// `%.{digits}g` write them (trailing zeros dropped). Returns the end of the text.
char* write_number(char* out, double value, int digits = 0);

std::string number_text(double value, int digits = 0);

// Appends number_text(value, digits) to `text`, without a string of its own.
void append_number(std::string& text, double value, int digits = 0);

enum class NumberRead { ok, invalid, out_of_range };

struct NumberParse {
  const char* end;  // where the number stops
  NumberRead status;
};

// The decimal number at the start of [first, last), read as std::from_chars reads it in general
// format (an optional '-', digits with an optional point, an optional exponent; no '+', no
// blanks) to the correctly rounded double. A magnitude too small for a double reads as a zero
// of its sign, as a number typed at the console does; one too large is out_of_range. Words
// (inf, nan) are the caller's to refuse.
NumberParse parse_number(const char* first, const char* last, double& value);

}  // namespace meltredox::tables
