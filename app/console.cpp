/*
 * Turns reply lines into numbers and decides what a bad reply leads to. Each read takes one reply
 * from reader_, parses it, and either stores the value, leaves the target alone or throws a
 * ProgramStop carrying the reply's line and an excerpt. In strict use that stop travels up to the
 * caller. At a terminal forgiving_read catches it, and an unreadable reply becomes a note and an
 * empty optional, on which ask_reply prompts again.
 */
#include "app/console.hpp"

#include "app/line_layout.hpp"
#include "app/program_stop.hpp"
#include "app/reply_syntax.hpp"
#include "app/stop_message.hpp"

namespace meltredox::console {

namespace {

[[noreturn]] void refuse(StopReason reason, const Reply& reply) {
  throw ProgramStop(reason, 0, reply.line, ReplyExcerpt(reply.text));
}

// Only out_of_range has a reason common to both number types; any other status yields `malformed`,
// so callers must deal with value and null first.
StopReason refusal(ReplyStatus status, StopReason malformed) {
  return status == ReplyStatus::out_of_range ? StopReason::out_of_range : malformed;
}

// A person at a terminal gets another try at a reply that cannot be read, and leaves by the end
// of the input where nothing typed is lost. Any other stop stays a stop.
template <typename Read>
std::optional<bool> forgiving_read(Console& console, Read read, const Wanted& wanted,
                                   PromptPlace place) {
  try {
    // Three outcomes stay apart: true for a typed value, false for a reply without one, and
    // nullopt below for another try. False therefore ends the loop in ask_reply.
    return read();
  } catch (const ProgramStop& stop) {
    if (stop.reason == StopReason::end_of_input && place == PromptPlace::opens_cycle) {
      throw ProgramStop(StopReason::session_closed, 0, stop.line);
    }
    if (!is_unreadable_reply(stop.reason)) {
      throw;
    }
    MessageLine line;
    line << "meltredox: ";
    describe_unreadable_reply(line, stop);
    line << ": type the " << wanted.what;
    if (!wanted.unit.empty()) {
      line << " in " << wanted.unit;
    }
    console.tell(line);
    return std::nullopt;
  }
}

}  // namespace

void Console::write_text_line(std::string_view text) {
  lay_out_text_line(output_, text);
}

void Console::write_formatted_line(std::initializer_list<LineField> fields) {
  lay_out_formatted_line(output_, fields);
}

bool Console::read_integer_reply(std::int32_t& target) {
  const Reply reply = reader_.next();
  if (!reply.has_value) {
    return false;
  }
  const IntegerReply parsed = parse_integer_reply(reply.text);
  if (parsed.status == ReplyStatus::value) {
    target = parsed.value;
    return true;
  }
  // A null reply counts as read but gives no value, so the target keeps its old one; every other
  // status left here throws.
  if (parsed.status != ReplyStatus::null) {
    refuse(refusal(parsed.status, StopReason::not_a_whole_number), reply);
  }
  return false;
}

bool Console::read_real_reply(double& target) {
  const Reply reply = reader_.next();
  if (!reply.has_value) {
    return false;
  }
  const RealReply parsed = parse_real_reply(reply.text);
  if (parsed.status == ReplyStatus::value) {
    target = parsed.value;
    return true;
  }
  if (parsed.status != ReplyStatus::null) {
    refuse(refusal(parsed.status, StopReason::not_a_number), reply);
  }
  return false;
}

void Console::tell(const MessageLine& line) {
  if (notes_ == nullptr) {
    return;
  }
  output_.flush();  // the note follows the prompt and report it is about
  line.write_to(*notes_);
}

std::optional<bool> Console::read_at_terminal(std::int32_t& target, const Wanted& wanted,
                                              PromptPlace place) {
  // The lambda is called before forgiving_read returns, so its reference to `target` stays valid.
  return forgiving_read(
      *this, [&] { return read_integer_reply(target); }, wanted, place);
}

std::optional<bool> Console::read_at_terminal(double& target, const Wanted& wanted,
                                              PromptPlace place) {
  return forgiving_read(
      *this, [&] { return read_real_reply(target); }, wanted, place);
}

}  // namespace meltredox::console
