#pragma once

// The pieces behind number_text.hpp that the tests hold against the standard library.

#include <array>
#include <cstdint>
#include <cstring>

#include "tables/number_text.hpp"

namespace meltredox::tables::detail {

// 10^0 to 10^17, the powers a double's significand (at most 17 digits) is scaled by.
inline constexpr std::array<std::uint64_t, 18> integer_powers_of_ten = [] {
  std::array<std::uint64_t, 18> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// A double's bits (std::bit_cast, which Emscripten's libc++ lacks).
inline std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A positive decimal: significand × 10^exponent, the significand without trailing zeros.
struct Decimal {
  std::uint64_t significand;
  int exponent;
};

// |value| (finite, not zero) rounded to `digits` significant digits (1 to 17), half to even on
// its exact binary value, as printf's %.{digits}g rounds it: in 128-bit integers, where they
// hold |value| × 10^(digits - 1 - floor(log10 |value|)) (normal values from about 10^(digits -
// 28) to 10^17; false elsewhere), and on its whole decimal expansion.
bool round_in_128_bits(double value, int digits, Decimal& rounded);
Decimal round_exactly(double value, int digits);

// The exact decimal digits of an integer-valued |value| (finite), as std::to_chars writes an
// integer too large for its shortest digits to be its own. Returns the end of the text.
char* write_exact_integer(char* out, double value);

#if MELTREDOX_NUMBER_READ_STD
NumberParse parse_number_std(const char* first, const char* last, double& value);
#endif
#if MELTREDOX_NUMBER_READ_FAST_FLOAT
NumberParse parse_number_fast_float(const char* first, const char* last, double& value);
#endif
// The C library's strtod on the number from_chars would read at the start of [first, last), with
// from_chars's results: for a standard library that has no floating-point from_chars where
// fast_float is not installed either. Always built, so that the tests hold it to from_chars.
NumberParse parse_number_strtod(const char* first, const char* last, double& value);

// Whether the decimal number in [first, end) is below 1 in magnitude and not zero: what tells
// an underflow from an overflow.
bool below_one(const char* first, const char* end);

}  // namespace meltredox::tables::detail
