#include "app/reply_syntax.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <system_error>

namespace meltredox {

namespace {

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t count_digits(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && is_digit(text[end])) {
    ++end;
  }
  return end - from;
}

struct RepeatSplit {
  bool valid;
  bool repeated;           // the reply has the form r*c
  std::string_view value;  // c, or the whole reply when it has no star
};

// Repeat counts come from list-directed input, where "3*2.5" stands for three replies of 2.5.
// Only one value is read, so the count is checked and dropped.
RepeatSplit drop_repeat_count(std::string_view reply) {
  const std::size_t star = reply.find('*');
  if (star == std::string_view::npos) {
    return {true, false, reply};
  }
  const std::string_view count = reply.substr(0, star);
  std::int32_t repeat = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), repeat);
  const bool valid = !count.empty() && count_digits(count, 0) == count.size() &&
                     error == std::errc{} && end == count.data() + count.size() && repeat > 0;
  return {valid, true, reply.substr(star + 1)};
}

// The shape of a real reply, found while checking its syntax.
struct RealShape {
  bool valid = false;
  bool negative = false;
  // Whether the magnitude is below 1. Decides, when the double overflows or underflows, which of
  // the two it did; only meaningful for a value that is not zero.
  bool below_one = false;
};

// Saturates: an exponent beyond any double's reach only needs its sign to be right.
long long exponent_value(std::string_view digits, bool negative) {
  long long value = 0;
  for (const char c : digits) {
    value = value < 100'000'000 ? value * 10 + (c - '0') : value;
  }
  return negative ? -value : value;
}

RealShape real_shape(std::string_view text) {
  RealShape shape;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    shape.negative = text[i] == '-';
    ++i;
  }
  const std::size_t integer_start = i;
  const std::size_t integer_digits = count_digits(text, i);
  i += integer_digits;
  std::size_t fraction_start = i;
  std::size_t fraction_digits = 0;
  if (i < text.size() && text[i] == '.') {
    fraction_start = ++i;
    fraction_digits = count_digits(text, i);
    i += fraction_digits;
  }
  if (integer_digits + fraction_digits == 0) {
    return shape;
  }
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    const std::size_t exponent_digits = count_digits(text, i);
    if (exponent_digits == 0) {
      return shape;
    }
    exponent = exponent_value(text.substr(i, exponent_digits), exponent_negative);
    i += exponent_digits;
  }
  if (i != text.size()) {
    return shape;
  }
  shape.valid = true;
  // Decimal order of the leading significant digit: the number of integer digits after leading
  // zeros, less one, or minus one less the zeros that open the fraction.
  std::size_t zeros = 0;
  while (zeros < integer_digits && text[integer_start + zeros] == '0') {
    ++zeros;
  }
  long long order;
  if (zeros < integer_digits) {
    order = static_cast<long long>(integer_digits - zeros) - 1;
  } else {
    std::size_t fraction_zeros = 0;
    while (fraction_zeros < fraction_digits && text[fraction_start + fraction_zeros] == '0') {
      ++fraction_zeros;
    }
    order = -static_cast<long long>(fraction_zeros) - 1;
  }
  shape.below_one = order + exponent < 0;
  return shape;
}

}  // namespace

RealReply parse_real_reply(std::string_view reply) {
  const RepeatSplit split = drop_repeat_count(reply);
  if (!split.valid) {
    return {ReplyStatus::malformed};
  }
  if (split.repeated && split.value.empty()) {
    return {ReplyStatus::null};
  }
  const std::string_view text = split.value;
  const RealShape shape = real_shape(text);
  if (!shape.valid || text.size() > longest_reply) {
    return {ReplyStatus::malformed};
  }
  // from_chars takes neither a leading '+' nor a D exponent: rewrite them.
  std::array<char, longest_reply> normal;
  std::size_t size = 0;
  for (std::size_t i = text[0] == '+' ? 1 : 0; i < text.size(); ++i) {
    const char c = text[i];
    normal[size++] = (c == 'D' || c == 'd') ? 'e' : c;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(normal.data(), normal.data() + size, value);
  if (error == std::errc::result_out_of_range) {
    if (!shape.below_one) {
      return {ReplyStatus::out_of_range};
    }
    // Underflow: the correctly rounded value is a zero of the reply's sign.
    return {ReplyStatus::value, shape.negative ? -0.0 : 0.0};
  }
  if (error != std::errc{} || end != normal.data() + size) {
    return {ReplyStatus::malformed};
  }
  return {ReplyStatus::value, value};
}

IntegerReply parse_integer_reply(std::string_view reply) {
  const RepeatSplit split = drop_repeat_count(reply);
  if (!split.valid) {
    return {ReplyStatus::malformed};
  }
  if (split.repeated && split.value.empty()) {
    return {ReplyStatus::null};
  }
  std::string_view text = split.value;
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const std::size_t digits = count_digits(text, sign);
  if (digits == 0 || sign + digits != text.size()) {
    return {ReplyStatus::malformed};
  }
  if (text[0] == '+') {
    text.remove_prefix(1);
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    return {ReplyStatus::out_of_range};
  }
  if (error != std::errc{} || end != text.data() + text.size()) {
    return {ReplyStatus::malformed};
  }
  return {ReplyStatus::value, value};
}

}  // namespace meltredox
