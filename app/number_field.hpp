#pragma once

#include <array>
#include <cstddef>

namespace meltredox::console {

inline constexpr std::size_t number_field_width = 10;
using NumberField = std::array<char, number_field_width>;

// `value` with two decimals, right-aligned in 10 columns: rounded to the nearest hundredth of its
// exact binary value, an exact tie away from zero; "-0.00" for a negative value that rounds to
// zero; 10 asterisks when it needs more than 10 columns; "NaN", "Infinity" or "-Infinity" when it
// is not finite.
NumberField format_number_field(double value);

}  // namespace meltredox::console
