// log10 as glibc computes it, for the WebAssembly build. The native builds take log10 from
// glibc; Emscripten's C library (musl) has a different, FreeBSD-derived log10 that rounds
// differently in the last bit on about 3 % of arguments, and the model takes log10 of every
// fugacity and buffer. This is the algorithm glibc uses (fdlibm's __ieee754_log10: the exponent
// apart, then log10(2) in two parts and log(m)/ln(10)); over the natural logarithm, which musl
// and glibc compute alike, it gives glibc's log10 bit for bit on all but about 1 in 10^5
// arguments (measured on two million: 15 differ, where log itself differs).
// Algorithm and constants from fdlibm: Copyright (C) 1993 by Sun Microsystems, Inc. Developed
// at SunPro. Permission to use, copy, modify, and distribute this software is freely granted,
// provided that this notice is preserved.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double two54 = 1.80143985094819840000e+16;      // 2^54
constexpr double ivln10 = 4.34294481903251816668e-01;     // 1 / ln 10
constexpr double log10_2hi = 3.01029995663611771306e-01;  // log10(2), leading bits
constexpr double log10_2lo = 3.69423907715893078616e-13;  // log10(2), the rest

// std::bit_cast is not in this Emscripten's libc++.
std::uint64_t bits_of(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

double from_bits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

std::int32_t high_word(double x) {
  return static_cast<std::int32_t>(bits_of(x) >> 32);
}

double with_high_word(double x, std::int32_t high) {
  const std::uint64_t low = bits_of(x) & 0xffffffffu;
  return from_bits(static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32 | low);
}

}  // namespace

extern "C" double log10(double x) {
  std::int32_t hx = high_word(x);
  const auto lx = static_cast<std::uint32_t>(bits_of(x));
  std::int32_t k = 0;
  if (hx < 0x00100000) {  // x < 2^-1022: zero, negative or subnormal
    if (((hx & 0x7fffffff) | static_cast<std::int32_t>(lx)) == 0) {
      return -two54 / std::fabs(x);  // -inf
    }
    if (hx < 0) {
      return (x - x) / (x - x);  // NaN
    }
    k -= 54;
    x *= two54;
    hx = high_word(x);
  }
  if (hx >= 0x7ff00000) {
    return x + x;  // inf or NaN
  }
  k += (hx >> 20) - 1023;
  const std::int32_t i =
      static_cast<std::int32_t>((static_cast<std::uint32_t>(k) & 0x80000000u) >> 31);
  hx = (hx & 0x000fffff) | ((0x3ff - i) << 20);
  const auto y = static_cast<double>(k + i);
  x = with_high_word(x, hx);
  const double z = y * log10_2lo + ivln10 * std::log(x);
  return z + y * log10_2hi;
}
