#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace meltredox::tables {

// A whole number typed for an option, read in decimal only: `010` is ten (CLI11 and strtol
// would take it for octal eight), and `0x10`, `1e3`, `+5`, ` 5`, `5.0` and `` are refused, since
// a figure the user did not mean must not pass silently. `error` is
// empty when `value` was read, otherwise the words of the refusal ("'x' is not a whole number in
// decimal", "7 is not in range 0 to 5"), which a front end puts after its name for the option.
struct WholeNumber {
  std::uint64_t value = 0;
  std::string error;
};

// The value must lie in [min, max].
WholeNumber read_whole_number(std::string_view text, std::uint64_t min, std::uint64_t max);

}  // namespace meltredox::tables
