// Reading numbers: std::from_chars where the standard library has it for double, fast_float
// (header-only, the same correctly rounded result) where it has not, as under Emscripten.

#include <charconv>
#include <cmath>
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

}  // namespace detail

NumberParse parse_number(const char* first, const char* last, double& value) {
#if MELTREDOX_NUMBER_READ_STD
  return detail::parse_number_std(first, last, value);
#else
  return detail::parse_number_fast_float(first, last, value);
#endif
}

}  // namespace meltredox::tables
