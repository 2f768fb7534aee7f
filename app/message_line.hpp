#pragma once

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <string_view>

#include "app/byte_stream.hpp"
#include "app/program_stop.hpp"

namespace meltredox::console {

// One line for standard error, assembled in place: a stop must work when memory is short. A text
// beyond the line's room is cut.
class MessageLine {
 public:
  MessageLine& operator<<(std::string_view text) {
    for (const char c : text) {
      put(c);
    }
    return *this;
  }

  MessageLine& operator<<(char c) {
    put(c);
    return *this;
  }

  template <std::unsigned_integral Number>
  MessageLine& operator<<(Number number) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }

  // The shortest text that reads back as `value` (0.0005, 1050, 1e-300): the number the user
  // typed, as far as a double holds it.
  MessageLine& operator<<(double value) {
    char digits[32];
    const char* end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }

  // `value` with two decimals.
  MessageLine& fixed(double value) {
    char digits[352];  // room for the widest double written in full
    const char* end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }

  // The reply in double quotes, escaped so that a stray control byte cannot drive the terminal.
  MessageLine& quoted(const ReplyExcerpt& reply) {
    static constexpr char hex[] = "0123456789ABCDEF";
    put('"');
    for (const char c : reply.text()) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        put('\\');
        put(c);
      } else if (byte < 0x20 || byte > 0x7E) {
        *this << "\\x";
        put(hex[byte >> 4]);
        put(hex[byte & 0xF]);
      } else {
        put(c);
      }
    }
    if (reply.cut()) {
      *this << "...";
    }
    put('"');
    return *this;
  }

  // The line and its line end; nothing is left to tell anyone if this fails too.
  void write_to(ByteSink& sink) const {
    char line[sizeof text_ + 1];
    std::copy_n(text_, size_, line);
    line[size_] = '\n';
    sink.write(line, size_ + 1);
  }

 private:
  void put(char c) {
    if (size_ < sizeof text_) {
      text_[size_++] = c;
    }
  }

  char text_[512];
  std::size_t size_ = 0;
};

}  // namespace meltredox::console
