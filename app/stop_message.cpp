#include "app/stop_message.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "app/reply_syntax.hpp"

namespace meltredox {

namespace {

// A message line assembled in place: a stop must work when memory is short.
class MessageLine {
 public:
  MessageLine& operator<<(std::string_view text) {
    for (const char c : text) {
      put(c);
    }
    return *this;
  }

  MessageLine& operator<<(unsigned long long number) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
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

  void write_to(ByteSink& sink) {
    put('\n');
    sink.write(text_, size_);  // nothing is left to tell anyone if this fails too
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

}  // namespace

void write_stop_message(ByteSink& err, const ProgramStop& stop) {
  MessageLine line;
  line << "meltredox: ";
  switch (stop.reason) {
    case StopReason::end_of_input:
      line << "end of file during a read: the input ended before the reply that was asked for";
      break;
    case StopReason::not_a_number:
      line << "input syntax error on line " << stop.line << ": ";
      line.quoted(stop.reply) << " is not a number";
      break;
    case StopReason::not_a_whole_number:
      line << "input syntax error on line " << stop.line << ": ";
      line.quoted(stop.reply) << " is not a whole number";
      break;
    case StopReason::out_of_range:
      line << "input syntax error on line " << stop.line << ": ";
      line.quoted(stop.reply) << " is too large to be read";
      break;
    case StopReason::reply_too_long:
      line << "input syntax error on line " << stop.line << ": a reply longer than "
           << longest_reply << " characters, ";
      line.quoted(stop.reply);
      break;
    case StopReason::read_failed:
      line << "cannot read standard input: " << std::strerror(stop.error);
      break;
    case StopReason::write_failed:
      if (stop.error == EPIPE) {
        return;  // whoever read our output has what they wanted
      }
      line << "cannot write to standard output: " << std::strerror(stop.error);
      break;
    case StopReason::cycle_limit:
      return;
  }
  line.write_to(err);
}

}  // namespace meltredox
