#pragma once

#include <string_view>

namespace meltredox::batch {

enum class NumberFault { none, empty, not_a_number, out_of_range };

// Reads a number cell: blanks around it are ignored; an optional sign, digits with an optional
// decimal point, and an optional exponent (1.5e3). The value is the correctly rounded double,
// as a decimal typed at the console is read. Words such as inf or nan are not numbers here.
NumberFault parse_decimal(std::string_view cell, double& value);

// A cell with nothing but blanks in it.
bool is_blank(std::string_view cell);

}  // namespace meltredox::batch
