#include "app/reply_reader.hpp"

#include <array>
#include <cstring>

#include "app/program_stop.hpp"

namespace meltredox::console {

namespace {

enum ByteClass : unsigned char { part_of_value, blank, separator, line_end };

// One look-up per byte instead of five comparisons: the scan of a reply is the console's
// innermost loop.
constexpr std::array<ByteClass, 256> byte_classes = [] {
  std::array<ByteClass, 256> classes{};
  classes[static_cast<unsigned char>(' ')] = blank;
  classes[static_cast<unsigned char>('\t')] = blank;
  classes[static_cast<unsigned char>('\r')] = blank;
  classes[static_cast<unsigned char>(',')] = separator;
  classes[static_cast<unsigned char>('/')] = separator;
  classes[static_cast<unsigned char>('\n')] = line_end;
  return classes;
}();

constexpr ByteClass class_of(char c) {
  return byte_classes[static_cast<unsigned char>(c)];
}

constexpr bool is_blank(char c) {
  return class_of(c) == blank;
}

constexpr bool ends_value(char c) {
  return class_of(c) != part_of_value;
}

}  // namespace

Reply ReplyReader::next() {
  if (discard_pending_) {
    discard_rest_of_line();
  }
  for (;;) {
    if (position_ == end_ && !refill()) {
      throw ProgramStop(StopReason::end_of_input, 0, line_);
    }
    const char c = buffer_[position_];
    if (c == '\n') {
      ++line_;
    } else if (!is_blank(c)) {
      break;
    }
    ++position_;
  }

  const std::uint64_t line = line_;
  if (const char c = buffer_[position_]; c == ',' || c == '/') {
    ++position_;
    discard_pending_ = true;
    return {false, {}, line};
  }
  // Most replies lie whole in the buffer: hand them out where they stand, without a copy.
  for (std::size_t end = position_; end < end_; ++end) {
    const char c = buffer_[end];
    if (!ends_value(c)) {
      continue;
    }
    const std::size_t size = end - position_;
    if (size > reply_.size()) {
      break;  // refused below, exactly as when read piece by piece
    }
    const std::string_view text(buffer_.data() + position_, size);
    position_ = end + 1;
    if (c == '\n') {
      ++line_;
    } else {
      discard_pending_ = true;
    }
    return {true, text, line};
  }
  std::size_t size = 0;
  for (;;) {
    if (position_ == end_ && !refill()) {
      break;  // a last line without a line end still gives its value
    }
    const char c = buffer_[position_];
    if (ends_value(c)) {
      ++position_;
      if (c == '\n') {
        ++line_;
      } else {
        discard_pending_ = true;
      }
      break;
    }
    if (size == reply_.size()) {
      discard_pending_ = true;  // a reply asked for again starts on the next line
      throw ProgramStop(StopReason::reply_too_long, 0, line,
                        ReplyExcerpt({reply_.data(), size}, true));
    }
    reply_[size++] = c;
    ++position_;
  }
  return {true, {reply_.data(), size}, line};
}

bool ReplyReader::refill() {
  if (at_end_) {
    return false;
  }
  if (!source_.ready()) {
    pending_output_.flush();
  }
  const ReadResult got = source_.read(buffer_.data(), buffer_.size());
  if (got.error != 0) {
    throw ProgramStop(StopReason::read_failed, got.error, line_);
  }
  position_ = 0;
  end_ = got.size;
  at_end_ = got.size == 0;
  return !at_end_;
}

void ReplyReader::discard_rest_of_line() {
  for (;;) {
    if (position_ == end_ && !refill()) {
      throw ProgramStop(StopReason::end_of_input, 0, line_);
    }
    const char* const start = buffer_.data() + position_;
    if (const void* line_end = std::memchr(start, '\n', end_ - position_)) {
      position_ += static_cast<std::size_t>(static_cast<const char*>(line_end) - start) + 1;
      ++line_;
      discard_pending_ = false;
      return;
    }
    position_ = end_;
  }
}

}  // namespace meltredox::console
