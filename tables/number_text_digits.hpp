#pragma once

// Decimal digits as text, sixteen at a time: the digit emitter under the number text. The
// digits are assembled in registers and stored whole, never a byte or two at a time and read
// back as wider words, which would wait on every store.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace meltredox::tables::detail {

static_assert(std::endian::native == std::endian::little,
              "the digits are assembled in words in memory order");

// The two digits of each number below 100, as the 16-bit word that holds them in memory order.
inline constexpr std::array<std::uint16_t, 100> digit_pairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  }
  return pairs;
}();

// The eight digits of n < 10^8 as the word that holds them in memory order, all eight lanes
// computed together in one 64-bit word: n split into two groups of four digits (32-bit lanes),
// each into two pairs (16-bit lanes: x / 100 as x 10486 / 2^20, exact below 10^4), each pair into
// its two digits (8-bit lanes: x / 10 as x 103 / 2^10, exact below 100). No lane's product
// reaches the next lane. A dozen instructions and no table, so the digits do not wait on loads.
inline std::uint64_t eight_digits(std::uint32_t n) {
  const std::uint64_t groups = n / 10000 | std::uint64_t{n % 10000} << 32;
  const std::uint64_t hundreds = (groups * 10486 >> 20) & 0x0000007f0000007f;
  const std::uint64_t pairs = (groups - hundreds * 100) << 16 | hundreds;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000f000f000f000f;
  const std::uint64_t digits = (pairs - tens * 10) << 8 | tens;
  return digits | 0x3030303030303030;
}

// The sixteen digits of two numbers below 10^8, the first's first, ready to be stored whole or
// taken as the two words that hold them in memory order.
class SixteenDigits {
 public:
  SixteenDigits(std::uint32_t high, std::uint32_t low)
      : first8_(eight_digits(high)), last8_(eight_digits(low)) {}
  void store(char* p) const {
    std::memcpy(p, &first8_, 8);
    std::memcpy(p + 8, &last8_, 8);
  }
  std::uint64_t first8() const { return first8_; }
  std::uint64_t last8() const { return last8_; }

 private:
  std::uint64_t first8_;
  std::uint64_t last8_;
};

}  // namespace meltredox::tables::detail
