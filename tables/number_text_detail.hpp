#pragma once

// Both implementations behind number_text.hpp, where the build has them, so that the tests can
// hold one against the other.

#include <cstdint>

#include "tables/number_text.hpp"

namespace meltredox::tables::detail {

#if MELTREDOX_NUMBER_TEXT_STD
char* write_number_std(char* out, double value, int digits);
NumberParse parse_number_std(const char* first, const char* last, double& value);
#endif
#if MELTREDOX_NUMBER_TEXT_DRAGONBOX
char* write_number_dragonbox(char* out, double value, int digits);
#endif
#if MELTREDOX_NUMBER_TEXT_FMT
char* write_number_fmt(char* out, double value, int digits);
NumberParse parse_number_fmt(const char* first, const char* last, double& value);
#endif

// |value| = d.ddd × 10^exponent with the `count` digits, the shortest decimal that reads back to
// it, laid out as std::to_chars(value) lays it out: fixed unless scientific is strictly shorter,
// an integer beyond its shortest digits with its exact digits.
char* layout_shortest(char* out, double value, const char* digits, int count, int exponent);

// Whether the decimal number in [first, end) is below 1 in magnitude and not zero: what tells
// an underflow from an overflow.
bool below_one(const char* first, const char* end);

}  // namespace meltredox::tables::detail
