#include "tables/number_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tables/number_text_detail.hpp"

#if MELTREDOX_NUMBER_TEXT_STD
#include <charconv>
#include <system_error>
#endif
#if MELTREDOX_NUMBER_TEXT_FMT
#include <fast_float/fast_float.h>
#include <fmt/format.h>
#endif

namespace meltredox::tables {

namespace detail {

bool below_one(const char* p, const char* end) {
  p += (p < end && *p == '-') ? 1 : 0;
  long long order = 0;  // decimal order of the first significant digit, before the exponent
  bool seen = false;
  long long integer_digits = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    seen = seen || *p != '0';
    integer_digits += seen ? 1 : 0;
  }
  if (seen) {
    order = integer_digits - 1;
  } else if (p < end && *p == '.') {
    order = -1;
    for (++p; p < end && *p == '0'; ++p) {
      --order;
    }
  }
  while (p < end && *p != 'e' && *p != 'E') {
    ++p;
  }
  if (p < end) {
    ++p;
    const bool negative = p < end && *p == '-';
    p += (p < end && (*p == '-' || *p == '+')) ? 1 : 0;
    long long exponent = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      exponent = exponent < 100'000'000 ? exponent * 10 + (*p - '0') : exponent;
    }
    order += negative ? -exponent : exponent;
  }
  return order < 0;
}

namespace {

char* write_special(char* out, double value) {
  const char* text =
      std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
  const std::size_t size = std::strlen(text);
  std::memcpy(out, text, size);
  return out + size;
}

}  // namespace

#if MELTREDOX_NUMBER_TEXT_STD
char* write_number_std(char* out, double value, int digits) {
  if (!std::isfinite(value)) {
    return write_special(out, value);
  }
  char* const end = out + number_text_size;
  if (digits <= 0) {
    return std::to_chars(out, end, value).ptr;
  }
  return std::to_chars(out, end, value, std::chars_format::general, std::min(digits, max_digits))
      .ptr;
}

NumberParse parse_number_std(const char* first, const char* last, double& value) {
  double read = 0.0;
  const auto [end, error] = std::from_chars(first, last, read, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    if (below_one(first, end)) {
      value = *first == '-' ? -0.0 : 0.0;
      return {end, NumberRead::ok};
    }
    return {end, NumberRead::out_of_range};
  }
  if (error != std::errc{}) {
    return {first, NumberRead::invalid};
  }
  value = read;
  return {end, NumberRead::ok};
}
#endif

#if MELTREDOX_NUMBER_TEXT_FMT
// fmt gives the shortest digits in scientific form; they are laid out as std::to_chars lays
// them out: fixed, unless scientific is strictly shorter.
char* write_number_fmt(char* out, double value, int digits) {
  if (!std::isfinite(value)) {
    return write_special(out, value);
  }
  if (digits > 0) {
    const auto written =
        fmt::format_to_n(out, number_text_size, "{:.{}g}", value, std::min(digits, max_digits));
    return written.out;
  }
  if (value == 0.0) {
    return std::signbit(value) ? std::strcpy(out, "-0") + 2 : std::strcpy(out, "0") + 1;
  }
  // "{}" is the shortest round trip in fmt's own layout (fixed or scientific by the exponent):
  // only its digits and their decimal exponent are taken from it.
  char shortest[40];
  const char* const text_end = fmt::format_to_n(shortest, sizeof shortest, "{}", value).out;
  const char* p = shortest;
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  char all_digits[40];
  int total = 0;
  int before_point = -1;
  for (; p < text_end && *p != 'e'; ++p) {
    if (*p == '.') {
      before_point = total;
    } else {
      all_digits[total++] = *p;
    }
  }
  before_point = before_point < 0 ? total : before_point;
  int written_exponent = 0;
  bool exponent_negative = false;
  for (; p < text_end; ++p) {
    if (*p == '-') {
      exponent_negative = true;
    } else if (*p >= '0' && *p <= '9') {
      written_exponent = written_exponent * 10 + (*p - '0');
    }
  }
  written_exponent = exponent_negative ? -written_exponent : written_exponent;
  int first = 0;
  while (first < total && all_digits[first] == '0') {
    ++first;
  }
  int last = total;
  while (last > first && all_digits[last - 1] == '0') {
    --last;
  }
  const char* const significand = all_digits + first;
  const int count = last - first;
  // The value is d.ddd × 10^exponent.
  const int exponent = before_point - 1 - first + written_exponent;

  const int magnitude = exponent < 0 ? -exponent : exponent;
  const int exponent_digits = magnitude >= 100 ? 3 : 2;
  const int scientific_size = count + (count > 1 ? 1 : 0) + 2 + exponent_digits;
  int fixed_size;
  if (exponent >= 0) {
    fixed_size = count <= exponent + 1 ? exponent + 1 : count + 1;
  } else {
    fixed_size = 2 + (-exponent - 1) + count;
  }
  char* o = out;
  if (negative) {
    *o++ = '-';
  }
  if (scientific_size < fixed_size) {
    *o++ = significand[0];
    if (count > 1) {
      *o++ = '.';
      std::memcpy(o, significand + 1, static_cast<std::size_t>(count - 1));
      o += count - 1;
    }
    *o++ = 'e';
    *o++ = exponent < 0 ? '-' : '+';
    if (magnitude >= 100) {
      *o++ = static_cast<char>('0' + magnitude / 100);
    }
    *o++ = static_cast<char>('0' + magnitude / 10 % 10);
    *o++ = static_cast<char>('0' + magnitude % 10);
    return o;
  }
  if (exponent >= 0) {
    const int integer_digits = exponent + 1;
    if (count < integer_digits) {
      // std::to_chars writes such an integer with its exact digits, not padded with zeros.
      return fmt::format_to(out, "{:.0f}", value);
    }
    std::memcpy(o, significand, static_cast<std::size_t>(integer_digits));
    o += integer_digits;
    if (count > integer_digits) {
      *o++ = '.';
      std::memcpy(o, significand + integer_digits,
                  static_cast<std::size_t>(count - integer_digits));
      o += count - integer_digits;
    }
    return o;
  }
  *o++ = '0';
  *o++ = '.';
  for (int i = 0; i < -exponent - 1; ++i) {
    *o++ = '0';
  }
  std::memcpy(o, significand, static_cast<std::size_t>(count));
  return o + count;
}

NumberParse parse_number_fmt(const char* first, const char* last, double& value) {
  if (first < last && *first == '+') {
    return {first, NumberRead::invalid};  // as from_chars: no plus sign
  }
  double read = 0.0;
  const auto [end, error] = fast_float::from_chars(first, last, read);
  if (error == std::errc::result_out_of_range || (error == std::errc{} && std::isinf(read))) {
    if (below_one(first, end)) {
      value = *first == '-' ? -0.0 : 0.0;
      return {end, NumberRead::ok};
    }
    const char* digits = first + (*first == '-' ? 1 : 0);
    if (digits < end && (*digits == 'i' || *digits == 'I')) {
      value = read;  // a word, which the caller refuses
      return {end, NumberRead::ok};
    }
    return {end, NumberRead::out_of_range};
  }
  if (error != std::errc{}) {
    return {first, NumberRead::invalid};
  }
  value = read;
  return {end, NumberRead::ok};
}
#endif

}  // namespace detail

char* write_number(char* out, double value, int digits) {
#if MELTREDOX_NUMBER_TEXT_STD && !MELTREDOX_NUMBER_TEXT_PREFER_FMT
  return detail::write_number_std(out, value, digits);
#else
  return detail::write_number_fmt(out, value, digits);
#endif
}

NumberParse parse_number(const char* first, const char* last, double& value) {
#if MELTREDOX_NUMBER_TEXT_STD && !MELTREDOX_NUMBER_TEXT_PREFER_FMT
  return detail::parse_number_std(first, last, value);
#else
  return detail::parse_number_fmt(first, last, value);
#endif
}

std::string number_text(double value, int digits) {
  char text[number_text_size];
  return {text, write_number(text, value, digits)};
}

}  // namespace meltredox::tables
