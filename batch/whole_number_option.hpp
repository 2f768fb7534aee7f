#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace meltredox::batch {

// A whole number typed for an option, read in decimal only: `010` is ten (CLI11 and strtol
// would take it for octal eight), and `0x10`, `1e3`, `+5`, ` 5` and `` are refused, since a
// figure the user did not mean must not pass silently. `error` is empty when `value` was read.
struct WholeNumberOption {
  std::uint64_t value = 0;
  std::string error;
};

// `option` names the option in the messages ("--draws"); the value must lie in [min, max].
WholeNumberOption read_whole_number_option(std::string_view option, std::string_view text,
                                           std::uint64_t min, std::uint64_t max);

}  // namespace meltredox::batch
