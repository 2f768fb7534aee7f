// Reading numbers: std::from_chars where the standard library has it for double, fast_float
// (header-only, the same correctly rounded result) where it has not, as under Emscripten, and
// where neither is at hand (an older libc++ without fast_float installed) the C library's
// strtod on the number as from_chars would have delimited it.

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "tables/number_text.hpp"
#include "tables/number_text_detail.hpp"
#if MELTREDOX_NUMBER_READ_FAST_FLOAT
#include <fast_float/fast_float.h>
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

#if MELTREDOX_NUMBER_READ_STD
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

#if MELTREDOX_NUMBER_READ_FAST_FLOAT
// fast_float reads a magnitude too large as an infinity without an error, and words (inf, nan)
// as from_chars does; a plus sign it would take is refused here as from_chars refuses it.
NumberParse parse_number_fast_float(const char* first, const char* last, double& value) {
  if (first < last && *first == '+') {
    return {first, NumberRead::invalid};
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

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether [p, last) starts with `word`, ignoring ASCII case.
bool starts_with_word(const char* p, const char* last, std::string_view word) {
  if (static_cast<std::size_t>(last - p) < word.size()) {
    return false;
  }
  for (const char c : word) {
    if (std::tolower(static_cast<unsigned char>(*p++)) != c) {
      return false;
    }
  }
  return true;
}

}  // namespace

NumberParse parse_number_strtod(const char* first, const char* last, double& value) {
  const bool negative = first < last && *first == '-';
  const char* p = first + (negative ? 1 : 0);
  // The words from_chars reads: inf, infinity, nan and nan(letters, digits or _).
  if (starts_with_word(p, last, "inf")) {
    value = negative ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
    return {p + (starts_with_word(p, last, "infinity") ? 8 : 3), NumberRead::ok};
  }
  if (starts_with_word(p, last, "nan")) {
    p += 3;
    const char* q = p;
    if (q < last && *q == '(') {
      for (++q; q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_'); ++q) {
      }
      p = q < last && *q == ')' ? q + 1 : p;
    }
    value = std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
    return {p, NumberRead::ok};
  }
  // Digits with an optional point, then an exponent only where it has digits.
  bool any_digit = false;
  bool nonzero = false;
  for (; p < last && is_digit(*p); ++p) {
    any_digit = true;
    nonzero = nonzero || *p != '0';
  }
  const char* point = nullptr;
  if (p < last && *p == '.') {
    point = p;
    for (++p; p < last && is_digit(*p); ++p) {
      any_digit = true;
      nonzero = nonzero || *p != '0';
    }
  }
  if (!any_digit) {
    return {first, NumberRead::invalid};
  }
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    q += (q < last && (*q == '+' || *q == '-')) ? 1 : 0;
    if (q < last && is_digit(*q)) {
      for (; q < last && is_digit(*q); ++q) {
      }
      p = q;
    }
  }
  // strtod reads the decimal point of the C library's locale, which a program may have set.
  std::string text(first, p);
  const char* locale_point = std::localeconv()->decimal_point;
  if (point != nullptr && locale_point != nullptr && std::string_view(locale_point) != ".") {
    text.replace(static_cast<std::size_t>(point - first), 1, locale_point);
  }
  char* stop = nullptr;
  const double read = std::strtod(text.c_str(), &stop);
  if (std::isinf(read)) {
    return {p, NumberRead::out_of_range};
  }
  // An underflow to zero: a zero of the number's sign, as from_chars's caller makes it.
  value = read == 0.0 && nonzero ? (negative ? -0.0 : 0.0) : read;
  return {p, NumberRead::ok};
}

}  // namespace detail

NumberParse parse_number(const char* first, const char* last, double& value) {
#if MELTREDOX_NUMBER_READ_STD
  return detail::parse_number_std(first, last, value);
#elif MELTREDOX_NUMBER_READ_FAST_FLOAT
  return detail::parse_number_fast_float(first, last, value);
#else
  return detail::parse_number_strtod(first, last, value);
#endif
}

}  // namespace meltredox::tables
