#include "tables/whole_number.hpp"

#include <algorithm>
#include <charconv>

namespace meltredox::tables {

namespace {

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

WholeNumber read_whole_number(std::string_view text, std::uint64_t min, std::uint64_t max) {
  const std::string out_of_range =
      std::string(text) + " is not in range " + std::to_string(min) + " to " + std::to_string(max);
  // A negative number is a decimal number too, only out of range.
  const bool negative = text.size() > 1 && text.front() == '-';
  if (!all_digits(negative ? text.substr(1) : text)) {
    std::string quoted = "'";  // appended: GCC 12 sees an overlap in "'" + std::string(text)
    quoted.append(text);
    return {0, quoted + "' is not a whole number in decimal"};
  }
  if (negative) {
    return {0, out_of_range};
  }
  std::uint64_t value = 0;
  // Digits alone: the only failure left is a number beyond 2^64 - 1. from_chars reads base 10
  // and knows no prefix, so leading zeros are just zeros.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < min || value > max) {
    return {0, out_of_range};
  }
  return {value, ""};
}

}  // namespace meltredox::tables
