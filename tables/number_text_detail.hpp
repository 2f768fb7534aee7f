#pragma once

// Both implementations behind number_text.hpp, where the build has them, so that the tests can
// hold one against the other.

#include "tables/number_text.hpp"

namespace meltredox::tables::detail {

#if MELTREDOX_NUMBER_TEXT_STD
char* write_number_std(char* out, double value, int digits);
NumberParse parse_number_std(const char* first, const char* last, double& value);
#endif
#if MELTREDOX_NUMBER_TEXT_FMT
char* write_number_fmt(char* out, double value, int digits);
NumberParse parse_number_fmt(const char* first, const char* last, double& value);
#endif

// Whether the decimal number in [first, end) is below 1 in magnitude and not zero: what tells
// an underflow from an overflow.
bool below_one(const char* first, const char* end);

}  // namespace meltredox::tables::detail
