#include "app/reply_syntax.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace meltredox::console {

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
  // A loop rather than find(): replies are a few bytes, too short to gain from memchr.
  std::size_t star = 0;
  while (star < reply.size() && reply[star] != '*') {
    ++star;
  }
  if (star == reply.size()) {
    return {true, false, reply};
  }
  const std::string_view count = reply.substr(0, star);
  std::int32_t repeat = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), repeat);
  const bool valid = !count.empty() && count_digits(count, 0) == count.size() &&
                     error == std::errc{} && end == count.data() + count.size() && repeat > 0;
  return {valid, true, reply.substr(star + 1)};
}

// A real reply as found while checking its syntax.
struct RealShape {
  bool valid = false;
  bool negative = false;
  // Whether the magnitude is below 1. Decides, when the double overflows or underflows, which of
  // the two it did; only meaningful for a value that is not zero.
  bool below_one = false;
  // The value is significand × 10^exponent10, both exact, when `short_form`: at most 19
  // significant digits and an exponent that fits an int.
  bool short_form = false;
  std::uint64_t significand = 0;
  long long exponent10 = 0;
};

constexpr bool is_exponent_letter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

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
  std::size_t mantissa_digits = 0;
  std::size_t significant_digits = 0;  // from the first non-zero digit on
  long long order = -1;  // decimal order of the leading significant digit, before the exponent
  long long fraction_digits = 0;
  bool in_fraction = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !in_fraction) {
      in_fraction = true;
      continue;
    }
    if (!is_digit(c)) {
      break;
    }
    ++mantissa_digits;
    fraction_digits += in_fraction ? 1 : 0;
    if (significant_digits == 0 && c == '0') {
      order -= in_fraction ? 1 : 0;
      continue;
    }
    if (significant_digits == 0) {
      order = in_fraction ? order : 0;
    } else if (!in_fraction) {
      ++order;
    }
    if (++significant_digits <= 19) {
      shape.significand = shape.significand * 10 + static_cast<std::uint64_t>(c - '0');
    }
  }
  if (mantissa_digits == 0) {
    return shape;
  }
  long long exponent = 0;
  if (i < text.size() && is_exponent_letter(text[i])) {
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
  shape.below_one = order + exponent < 0;
  shape.short_form = significant_digits <= 19;
  // Digits after the significant ones that were kept count in the exponent: "1.50" is 150e-2.
  shape.exponent10 = exponent - fraction_digits;
  return shape;
}

// Clinger's fast path: a significand below 2^53 and a power of ten up to 10^22 are both exact
// doubles, so one multiplication or division gives the correctly rounded value.
bool exact_product(const RealShape& shape, double& value) {
  static constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr long long largest_exact_power = 22;
  if (!shape.short_form || shape.significand > (std::uint64_t{1} << 53) ||
      shape.exponent10 < -largest_exact_power || shape.exponent10 > largest_exact_power) {
    return false;
  }
  const auto significand = static_cast<double>(shape.significand);
  value = shape.exponent10 < 0 ? significand / powers_of_ten[-shape.exponent10]
                               : significand * powers_of_ten[shape.exponent10];
  value = shape.negative ? -value : value;
  return true;
}

// The usual reply, a plain decimal of a few digits ("1473.15", "-0.5", "50"), in one tight pass.
// False for any other form, which real_shape then reads in full.
bool plain_decimal(std::string_view text, double& value) {
  RealShape shape;
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    shape.negative = text[0] == '-';
    i = 1;
  }
  std::size_t digits = 0;
  std::size_t point = text.size();
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit < 10) {
      // Wraps beyond 20 digits, which are refused below.
      shape.significand = shape.significand * 10 + digit;
      ++digits;
    } else if (text[i] == '.' && point == text.size()) {
      point = i;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 19) {
    return false;
  }
  shape.short_form = true;
  shape.exponent10 = point == text.size() ? 0 : -static_cast<long long>(text.size() - point - 1);
  return exact_product(shape, value);
}

// The double of a reply whose syntax `shape` has found valid. Kept out of line: its buffer for
// from_chars would otherwise make every call pay for a 4 KiB stack frame.
[[gnu::noinline]] RealReply real_value(std::string_view text, const RealShape& shape) {
  if (text.size() > longest_reply) {
    return {ReplyStatus::malformed};
  }
  double value = 0.0;
  if (exact_product(shape, value)) {
    return {ReplyStatus::value, value};
  }
  // from_chars takes neither a leading '+' nor a D exponent: rewrite them.
  std::array<char, longest_reply> normal;
  std::size_t size = 0;
  for (std::size_t i = text[0] == '+' ? 1 : 0; i < text.size(); ++i) {
    const char c = text[i];
    normal[size++] = (c == 'D' || c == 'd') ? 'e' : c;
  }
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

}  // namespace

RealReply parse_real_reply(std::string_view reply) {
  if (double value = 0.0; reply.size() <= longest_reply && plain_decimal(reply, value)) {
    return {ReplyStatus::value, value};
  }
  // Any other valid number holds no star either.
  if (const RealShape shape = real_shape(reply); shape.valid) {
    return real_value(reply, shape);
  }
  const RepeatSplit split = drop_repeat_count(reply);
  if (!split.valid || !split.repeated) {
    return {ReplyStatus::malformed};
  }
  if (split.value.empty()) {
    return {ReplyStatus::null};
  }
  const RealShape shape = real_shape(split.value);
  if (!shape.valid) {
    return {ReplyStatus::malformed};
  }
  return real_value(split.value, shape);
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

}  // namespace meltredox::console
