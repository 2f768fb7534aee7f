#include "tables/number_cell.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "tables/number_text.hpp"

namespace meltredox::tables {

std::string_view trim_blanks(std::string_view text) {
  for (bool changed = true; changed;) {
    changed = false;
    if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
      text.remove_prefix(1);
      changed = true;
    } else if (text.starts_with("\xC2\xA0")) {
      text.remove_prefix(2);
      changed = true;
    } else if (text.starts_with("\xE2\x80\xAF")) {
      text.remove_prefix(3);
      changed = true;
    }
    if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
      text.remove_suffix(1);
      changed = true;
    } else if (text.ends_with("\xC2\xA0")) {
      text.remove_suffix(2);
      changed = true;
    } else if (text.ends_with("\xE2\x80\xAF")) {
      text.remove_suffix(3);
      changed = true;
    }
  }
  return text;
}

NumberFault parse_decimal(std::string_view cell, double& value, bool decimal_comma) {
  if (cell.empty()) {
    return NumberFault::empty;
  }
  const char* const end = cell.data() + cell.size();
  if (parse_plain_decimal(cell.data(), end, value, decimal_comma ? ',' : '.') == end) {
    return NumberFault::none;
  }
  std::string_view text = trim_blanks(cell);
  if (text.empty()) {
    return NumberFault::empty;
  }
  // A decimal comma becomes a point; the text is short, so it is copied for that.
  std::array<char, 64> copy;
  if (decimal_comma && text.find(',') != std::string_view::npos) {
    if (text.size() > copy.size() || text.find(',') != text.rfind(',') ||
        text.find('.') != std::string_view::npos) {
      return NumberFault::not_a_number;
    }
    std::copy(text.begin(), text.end(), copy.begin());
    std::replace(copy.begin(), copy.begin() + text.size(), ',', '.');
    text = std::string_view(copy.data(), text.size());
  }
  // The reader takes no plus sign, and it would take inf, nan and their spellings, which are
  // not measurements: the text must start with a digit or a point after the sign.
  const bool plus = text.front() == '+';
  if (plus) {
    text.remove_prefix(1);
  }
  const std::size_t lead = (!plus && !text.empty() && text.front() == '-') ? 1 : 0;
  if (text.size() <= lead || !(detail::is_digit(text[lead]) || text[lead] == '.')) {
    return NumberFault::not_a_number;
  }
  const char* const text_end = text.data() + text.size();
  const NumberParse read = parse_number(text.data(), text_end, value);
  if (read.status == NumberRead::out_of_range) {
    return NumberFault::out_of_range;
  }
  if (read.status != NumberRead::ok || read.end != text_end) {
    return NumberFault::not_a_number;
  }
  return NumberFault::none;
}

}  // namespace meltredox::tables
