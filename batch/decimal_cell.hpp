#pragma once

#include <string_view>

namespace meltredox::batch {

enum class NumberFault { none, empty, not_a_number, out_of_range };

// Reads a number cell: blanks around it are ignored; an optional sign, digits with an optional
// decimal point, and an optional exponent (1.5e3). The value is the correctly rounded double,
// as a decimal typed at the console is read. Words such as inf or nan are not numbers here.
NumberFault parse_decimal(std::string_view cell, double& value);

// The number at the start of [begin, end) when it is a plain decimal (a sign, digits, a point
// and digits; no blanks, no exponent) of at most 19 digits whose integer value m is at most 2^53:
// then m / 10^k is correctly rounded in one division (Clinger's fast path), and that covers every
// ordinary analysis. Returns the end of the number, or nullptr (with `value` untouched) when the
// text does not start so; parse_decimal then decides.
const char* parse_plain_decimal(const char* begin, const char* end, double& value);

// A cell with nothing but blanks in it.
bool is_blank(std::string_view cell);

}  // namespace meltredox::batch
