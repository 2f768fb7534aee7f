#include "app/console.hpp"

#include "app/line_layout.hpp"
#include "app/program_stop.hpp"
#include "app/reply_syntax.hpp"

namespace meltredox {

namespace {

[[noreturn]] void refuse(StopReason reason, const Reply& reply) {
  throw ProgramStop(reason, 0, reply.line, ReplyExcerpt(reply.text));
}

StopReason refusal(ReplyStatus status, StopReason malformed) {
  return status == ReplyStatus::out_of_range ? StopReason::out_of_range : malformed;
}

}  // namespace

void Console::write_text_line(std::string_view text) {
  lay_out_text_line(output_, text);
}

void Console::write_formatted_line(std::initializer_list<LineField> fields) {
  lay_out_formatted_line(output_, fields);
}

void Console::read_integer_reply(std::int32_t& target) {
  const Reply reply = reader_.next();
  if (!reply.has_value) {
    return;
  }
  const IntegerReply parsed = parse_integer_reply(reply.text);
  if (parsed.status == ReplyStatus::value) {
    target = parsed.value;
  } else if (parsed.status != ReplyStatus::null) {
    refuse(refusal(parsed.status, StopReason::not_a_whole_number), reply);
  }
}

void Console::read_real_reply(double& target) {
  const Reply reply = reader_.next();
  if (!reply.has_value) {
    return;
  }
  const RealReply parsed = parse_real_reply(reply.text);
  if (parsed.status == ReplyStatus::value) {
    target = parsed.value;
  } else if (parsed.status != ReplyStatus::null) {
    refuse(refusal(parsed.status, StopReason::not_a_number), reply);
  }
}

}  // namespace meltredox
