#pragma once

// The shortest decimal that reads back to a double, the digits under the number text. Dragonbox's
// to_decimal where its header is at hand (Debian's libdragonbox-dev), else the digits
// std::to_chars writes: both are the shortest digits and, of several, the nearest to the value,
// so a build without Dragonbox writes the same text, only slower.

#include <cmath>

#include "tables/number_text_detail.hpp"

#if MELTREDOX_SHORTEST_DRAGONBOX
#include <dragonbox/dragonbox.h>
#else
#include <charconv>
#include <cstdint>
#endif

namespace meltredox::tables::detail {

// |value| (finite, not zero) as significand × 10^exponent, the significand without trailing
// zeros.
inline Decimal shortest_decimal(double value) {
#if MELTREDOX_SHORTEST_DRAGONBOX
  const auto decimal = jkj::dragonbox::to_decimal(value, jkj::dragonbox::policy::sign::ignore);
  return {decimal.significand, decimal.exponent};
#else
  // d[.ddd]e±dd: the digits without the point, the exponent less the digits after the point.
  char text[32];
  const char* const end =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific).ptr;
  std::uint64_t significand = 0;
  int after_point = 0;
  bool point = false;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    significand = significand * 10 + static_cast<std::uint64_t>(*p - '0');
    after_point += point ? 1 : 0;
  }
  const bool negative = p[1] == '-';
  int exponent = 0;
  for (p += 2; p < end; ++p) {
    exponent = exponent * 10 + (*p - '0');
  }
  return {significand, (negative ? -exponent : exponent) - after_point};
#endif
}

}  // namespace meltredox::tables::detail
