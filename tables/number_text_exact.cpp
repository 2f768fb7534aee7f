// The exact decimal value of a double, for the texts the shortest digits do not give: a value
// rounded to a digit count (--digits), and an integer beyond 2^53 written in full. Rounding is
// done in 128-bit integers where they hold the value scaled to the digit count, which covers a
// table's numbers, and on the value's full decimal expansion elsewhere.

#include <algorithm>
#include <array>
#include <cstdint>

#include "tables/number_text_detail.hpp"

namespace meltredox::tables::detail {

namespace {

// A double is m × 2^e with m < 2^53 and -1074 <= e <= 971. Its decimal digits are those of the
// integer m × 2^e when e >= 0, and those of m × 5^-e with the point -e digits from the right
// when e < 0: at most 767 significant digits ((2^53 - 1) × 2^-1074), an integer of 2,547 bits.
constexpr int max_limbs = 80;
constexpr int max_chunks = 86;  // of nine digits
constexpr int max_exact_digits = 9 * max_chunks;

// A natural number in 32-bit limbs, the least significant first: all the arithmetic the exact
// digits need.
class Natural {
 public:
  explicit Natural(std::uint64_t n) {
    limbs_[0] = static_cast<std::uint32_t>(n);
    limbs_[1] = static_cast<std::uint32_t>(n >> 32);
    size_ = limbs_[1] != 0 ? 2 : (limbs_[0] != 0 ? 1 : 0);
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(carry);
    }
  }

  // Divides in place; returns the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t part = remainder << 32 | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    while (size_ > 0 && limbs_[size_ - 1] == 0) {
      --size_;
    }
    return static_cast<std::uint32_t>(remainder);
  }

  bool is_zero() const { return size_ == 0; }

 private:
  std::array<std::uint32_t, max_limbs> limbs_{};
  int size_ = 0;
};

// |value| = text[0].text[1]text[2]... × 10^exponent, without leading or trailing zeros.
struct ExactDigits {
  std::array<char, max_exact_digits> text;
  int count;
  int exponent;
};

void exact_digits(double value, ExactDigits& digits) {
  const auto bits = bits_of(value);
  const auto biased = static_cast<int>(bits >> 52 & 0x7ff);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    significand |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  Natural n(significand);
  for (int left = exponent; left > 0; left -= 31) {
    n.multiply(std::uint32_t{1} << std::min(left, 31));
  }
  for (int left = -exponent; left > 0; left -= 13) {
    std::uint32_t power = 1;
    for (int i = std::min(left, 13); i > 0; --i) {
      power *= 5;
    }
    n.multiply(power);
  }
  std::array<std::uint32_t, max_chunks> chunks;
  int chunk_count = 0;
  while (!n.is_zero()) {
    chunks[chunk_count++] = n.divide(1'000'000'000);
  }
  int length = 0;
  for (int c = chunk_count - 1; c >= 0; --c) {
    char nine[9];
    std::uint32_t chunk = chunks[c];
    for (int i = 8; i >= 0; --i) {
      nine[i] = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
    int first = 0;
    while (length == 0 && first < 8 && nine[first] == '0') {
      ++first;
    }
    for (int i = first; i < 9; ++i) {
      digits.text[length++] = nine[i];
    }
  }
  digits.exponent = length - 1 - std::max(-exponent, 0);
  while (length > 1 && digits.text[length - 1] == '0') {
    --length;
  }
  digits.count = length;
}

Decimal strip_zeros(std::uint64_t significand, int exponent) {
  while (significand % 10 == 0) {
    significand /= 10;
    ++exponent;
  }
  return {significand, exponent};
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 uint128;

constexpr int max_scale = 27;  // 5^27 < 2^63

constexpr std::array<std::uint64_t, max_scale + 1> powers_of_five = [] {
  std::array<std::uint64_t, max_scale + 1> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 5;
  }
  return powers;
}();

// round(m × 2^e × 10^scale), half to even, for 0 <= scale <= 27: m × 5^scale < 2^116 shifted by
// e + scale, exact in 128 bits. Zero when m × 2^e × 10^scale is below `low`, before rounding.
std::uint64_t scaled_and_rounded(std::uint64_t m, int e, int scale, std::uint64_t low) {
  const uint128 product = uint128{m} * powers_of_five[static_cast<std::size_t>(scale)];
  const int shift = e + scale;
  if (shift >= 0) {
    // Only where the result is below 10^17 < 2^57 and so product < 2^57 too.
    const std::uint64_t integer = shift < 8 ? static_cast<std::uint64_t>(product << shift) : 0;
    return integer >= low ? integer : 0;
  }
  if (shift <= -116) {
    return 0;
  }
  const uint128 quotient = product >> -shift;
  if (quotient < low) {
    return 0;  // rounding up to `low` would hide that
  }
  const uint128 remainder = product - (quotient << -shift);
  const uint128 half = uint128{1} << (-shift - 1);
  const bool up = remainder > half || (remainder == half && (quotient & 1) == 1);
  return static_cast<std::uint64_t>(quotient) + (up ? 1 : 0);
}
#endif

}  // namespace

bool round_in_128_bits(double value, int digits, Decimal& rounded) {
#if defined(__SIZEOF_INT128__)
  const auto bits = bits_of(value);
  const auto biased = static_cast<int>(bits >> 52 & 0x7ff);
  if (biased == 0) {
    return false;
  }
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const int e = biased - 1075;
  // 2^(e + 52) <= |value| < 2^(e + 53): floor(log10 |value|) is floor((e + 52) log10 2) or one
  // more (315653 / 2^20 is log10 2 to the precision this range needs).
  const int estimate = (e + 52) * 315653 >> 20;
  const std::uint64_t low = integer_powers_of_ten[static_cast<std::size_t>(digits - 1)];
  for (const int exponent : {estimate + 1, estimate}) {
    const int scale = digits - 1 - exponent;
    if (scale < 0 || scale > max_scale) {
      return false;
    }
    const std::uint64_t result = scaled_and_rounded(m, e, scale, low);
    if (result != 0) {
      rounded = strip_zeros(result, -scale);
      return true;
    }
  }
  return false;
#else
  static_cast<void>(value);
  static_cast<void>(digits);
  static_cast<void>(rounded);
  return false;
#endif
}

Decimal round_exactly(double value, int digits) {
  ExactDigits exact;
  exact_digits(value, exact);
  const int kept = std::min(exact.count, digits);
  std::uint64_t significand = 0;
  for (int i = 0; i < kept; ++i) {
    significand = significand * 10 + static_cast<std::uint64_t>(exact.text[i] - '0');
  }
  if (exact.count > digits) {
    // The digits beyond the next one are not all zeros exactly when there are any.
    const char next = exact.text[digits];
    const bool beyond = exact.count > digits + 1;
    if (next > '5' || (next == '5' && (beyond || significand % 2 == 1))) {
      ++significand;
    }
  }
  return strip_zeros(significand, exact.exponent - (kept - 1));
}

char* write_exact_integer(char* out, double value) {
  if (value == 0.0) {
    *out = '0';
    return out + 1;
  }
  ExactDigits exact;
  exact_digits(value, exact);
  char* o = std::copy_n(exact.text.data(), exact.count, out);
  return std::fill_n(o, exact.exponent + 1 - exact.count, '0');
}

}  // namespace meltredox::tables::detail
