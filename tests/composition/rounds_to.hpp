#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace meltredox::test {

// Whether `actual` rounds to the decimal `printed` at as many significant digits as `printed`
// has ("0.5082473" is seven, "1.17846" six, "7.02281e-07" six). Published values are rounded,
// so this is the exact check on them; a tolerance would accept neighbours that print differently.
inline ::testing::AssertionResult RoundsTo(const std::string& printed, double actual) {
  int digits = 0;
  bool leading_zero = true;
  for (const char c : printed) {
    if (c == 'e' || c == 'E') {
      break;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      leading_zero = leading_zero && c == '0';
      digits += leading_zero ? 0 : 1;
    }
  }
  digits = digits > 0 ? digits : 1;
  const double expected = std::strtod(printed.c_str(), nullptr);
  char expected_text[64];
  char actual_text[64];
  std::snprintf(expected_text, sizeof expected_text, "%.*e", digits - 1, expected);
  std::snprintf(actual_text, sizeof actual_text, "%.*e", digits - 1, actual);
  if (std::string(expected_text) == actual_text) {
    return ::testing::AssertionSuccess();
  }
  char full[64];
  std::snprintf(full, sizeof full, "%.17g", actual);
  return ::testing::AssertionFailure() << full << " rounds to " << actual_text << ", not to "
                                       << printed << " (" << digits << " significant digits)";
}

}  // namespace meltredox::test
