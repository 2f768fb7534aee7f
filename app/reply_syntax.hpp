#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace meltredox::console {

// The longest reply the console reads; a longer one is refused before it is parsed.
inline constexpr std::size_t longest_reply = 4096;

enum class ReplyStatus {
  value,         // a number was read
  null,          // "r*": a repeat count with no value, which leaves the target as it was
  malformed,     // not a number of the target's kind
  out_of_range,  // a number too large for the target
};

struct RealReply {
  ReplyStatus status;
  double value = 0.0;
};

struct IntegerReply {
  ReplyStatus status;
  std::int32_t value = 0;
};

// One reply, as cut from its line at a blank, comma, slash or line end, read as a real:
// an optional sign, digits with an optional decimal point (5, 5., .5, -0.25) and an optional
// exponent introduced by E, e, D or d (1.5E3, 2D-1). "r*c", r a positive repeat count, reads c.
// The value is the correctly rounded double; one that underflows reads as 0 or a subnormal.
// Replies longer than `longest_reply` are malformed.
RealReply parse_real_reply(std::string_view reply);

// The same for a 32-bit integer: an optional sign and digits, or "r*c".
IntegerReply parse_integer_reply(std::string_view reply);

}  // namespace meltredox::console
