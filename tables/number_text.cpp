#include "tables/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "tables/number_text_detail.hpp"
#if MELTREDOX_NUMBER_TEXT_DRAGONBOX
#include <dragonbox/dragonbox_to_chars.h>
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

// The exact digits of an integer-valued double, as std::to_chars writes one in fixed form.
char* exact_integer(char* out, double value) {
#if MELTREDOX_NUMBER_TEXT_STD
  return std::to_chars(out, out + number_text_size, value, std::chars_format::fixed, 0).ptr;
#else
  return fmt::format_to(out, "{:.0f}", value);
#endif
}

char* layout_shortest(char* out, double value, const char* digits, int count, int exponent) {
  const int magnitude = exponent < 0 ? -exponent : exponent;
  const int exponent_digits = magnitude >= 100 ? 3 : 2;
  const int scientific_size = count + (count > 1 ? 1 : 0) + 2 + exponent_digits;
  const int fixed_size = exponent >= 0 ? (count <= exponent + 1 ? exponent + 1 : count + 1)
                                       : 2 + (-exponent - 1) + count;
  char* o = out;
  if (std::signbit(value)) {
    *o++ = '-';
  }
  if (scientific_size < fixed_size) {
    *o++ = digits[0];
    if (count > 1) {
      *o++ = '.';
      std::memcpy(o, digits + 1, static_cast<std::size_t>(count - 1));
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
      return exact_integer(out, value);
    }
    std::memcpy(o, digits, static_cast<std::size_t>(integer_digits));
    o += integer_digits;
    if (count > integer_digits) {
      *o++ = '.';
      std::memcpy(o, digits + integer_digits, static_cast<std::size_t>(count - integer_digits));
      o += count - integer_digits;
    }
    return o;
  }
  *o++ = '0';
  *o++ = '.';
  for (int i = 0; i < -exponent - 1; ++i) {
    *o++ = '0';
  }
  std::memcpy(o, digits, static_cast<std::size_t>(count));
  return o + count;
}

// The digits and decimal exponent of scientific text such as Dragonbox's "-1.4812E-1" or fmt's
// "1.5e-07" (a sign, digits with an optional point, an optional exponent), laid out anew.
char* relayout(char* out, double value, const char* text, const char* text_end) {
  const char* p = text + (*text == '-' ? 1 : 0);
  char digits[24];
  int count = 0;
  int point = -1;  // digits before the point
  for (; p < text_end && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      point = count;
    } else if (count < 24) {
      digits[count++] = *p;
    }
  }
  point = point < 0 ? count : point;
  int written = 0;
  bool negative = false;
  for (; p < text_end; ++p) {
    if (*p == '-') {
      negative = true;
    } else if (*p >= '0' && *p <= '9') {
      written = written * 10 + (*p - '0');
    }
  }
  // Leading zeros (fmt's "0.0001") and trailing ones (fmt's "1000") are no significant digits.
  int first = 0;
  while (first < count - 1 && digits[first] == '0') {
    ++first;
  }
  int last = count;
  while (last > first + 1 && digits[last - 1] == '0') {
    --last;
  }
  const int exponent = (negative ? -written : written) + point - 1 - first;
  return layout_shortest(out, value, digits + first, last - first, exponent);
}

#if MELTREDOX_NUMBER_TEXT_DRAGONBOX
// Dragonbox writes the shortest digits in its own scientific form ("-1.4812283539701052E-1",
// "1E16"); they are moved into std::to_chars's layout with copies of a fixed size (the buffers
// have the room), since a number's length varies and a loop over its characters would mispredict
// at every one. This is a row's costliest step.
char* write_number_dragonbox(char* out, double value, int digits) {
  if (digits > 0 || !std::isfinite(value) || value == 0.0) {
    return write_number_std(out, value, digits);
  }
  char scientific[48];
  const char* const end = jkj::dragonbox::to_chars_n(value, scientific);
  const bool negative = scientific[0] == '-';
  const char* const mantissa = scientific + (negative ? 1 : 0);
  const char* e = end - 1;
  while (*e != 'E') {
    --e;
  }
  const bool exponent_negative = e[1] == '-';
  int exponent = 0;
  for (const char* p = e + 1 + (exponent_negative ? 1 : 0); p < end; ++p) {
    exponent = exponent * 10 + (*p - '0');
  }
  const int magnitude = exponent;
  exponent = exponent_negative ? -exponent : exponent;
  const auto mantissa_size = static_cast<int>(e - mantissa);
  const int count = mantissa_size > 1 ? mantissa_size - 1 : 1;  // without the point
  const int scientific_size = mantissa_size + 2 + (magnitude >= 100 ? 3 : 2);
  const int fixed_size = exponent >= 0 ? (count <= exponent + 1 ? exponent + 1 : count + 1)
                                       : 2 + (-exponent - 1) + count;
  char* o = out;
  if (negative) {
    *o++ = '-';
  }
  if (scientific_size < fixed_size) {
    std::memcpy(o, mantissa, 24);
    o += mantissa_size;
    *o++ = 'e';
    *o++ = exponent_negative ? '-' : '+';
    if (magnitude >= 100) {
      *o++ = static_cast<char>('0' + magnitude / 100);
    }
    *o++ = static_cast<char>('0' + magnitude / 10 % 10);
    *o++ = static_cast<char>('0' + magnitude % 10);
    return o;
  }
  if (exponent < 0) {
    std::memcpy(o, "0.000000", 8);
    o += 2 + (-exponent - 1);
    o[0] = mantissa[0];
    std::memcpy(o + 1, mantissa + 2, 16);
    return o + count;
  }
  if (count <= exponent + 1) {
    // An integer: the shortest digits padded with zeros are its exact digits below 2^53.
    if (std::fabs(value) >= 9007199254740992.0) {
      return exact_integer(out, value);
    }
    o[0] = mantissa[0];
    std::memcpy(o + 1, mantissa + 2, 16);
    std::memcpy(o + count, "0000000000000000", 16);
    return o + exponent + 1;
  }
  // Digit i (from 0) of the mantissa is at mantissa[i + 1] for i >= 1; the point goes after
  // digit `exponent`.
  o[0] = mantissa[0];
  std::memcpy(o + 1, mantissa + 2, 16);
  o[exponent + 1] = '.';
  std::memcpy(o + exponent + 2, mantissa + 2 + exponent, 16);
  return o + count + 1;
}
#endif

#if MELTREDOX_NUMBER_TEXT_FMT
// fmt's "{}" is the shortest round trip in fmt's own layout (fixed or scientific by the
// exponent): only its digits and their decimal exponent are taken from it.
char* write_number_fmt(char* out, double value, int digits) {
  if (!std::isfinite(value)) {
    return write_special(out, value);
  }
  if (digits > 0) {
    return fmt::format_to_n(out, number_text_size, "{:.{}g}", value, std::min(digits, max_digits))
        .out;
  }
  if (value == 0.0) {
    return std::signbit(value) ? std::strcpy(out, "-0") + 2 : std::strcpy(out, "0") + 1;
  }
  char shortest[40];
  const char* const text_end = fmt::format_to_n(shortest, sizeof shortest, "{}", value).out;
  return relayout(out, value, shortest, text_end);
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
#if MELTREDOX_NUMBER_TEXT_DRAGONBOX && !MELTREDOX_NUMBER_TEXT_PREFER_FMT
  return detail::write_number_dragonbox(out, value, digits);
#elif MELTREDOX_NUMBER_TEXT_STD && !MELTREDOX_NUMBER_TEXT_PREFER_FMT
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
