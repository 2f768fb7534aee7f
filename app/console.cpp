#include "app/console.hpp"

#include <algorithm>

#include "app/number_field.hpp"
#include "app/program_stop.hpp"
#include "app/reply_syntax.hpp"

namespace meltredox {

namespace {

constexpr std::size_t text_line_width = 79;

[[noreturn]] void refuse(StopReason reason, const Reply& reply) {
  throw ProgramStop(reason, 0, reply.line, ReplyExcerpt(reply.text));
}

StopReason refusal(ReplyStatus status, StopReason malformed) {
  return status == ReplyStatus::out_of_range ? StopReason::out_of_range : malformed;
}

}  // namespace

void Console::write_text_line(std::string_view text) {
  do {
    const std::string_view piece = text.substr(0, text_line_width);
    output_.append_line(' ', piece);
    text.remove_prefix(piece.size());
  } while (!text.empty());
}

void Console::write_formatted_line(std::initializer_list<LineField> fields) {
  for (const LineField& field : fields) {
    switch (field.kind) {
      case LineField::Kind::blank:
        output_.append_blanks(static_cast<std::size_t>(std::max(field.columns, 0)));
        break;
      case LineField::Kind::text:
        // A text wider than its field is written whole: formatted lines are never cut.
        output_.append_blanks(
            static_cast<std::size_t>(std::max(field.columns - field.text_columns, 0)));
        output_.append(field.text);
        break;
      case LineField::Kind::number: {
        const NumberField digits = format_number_field(field.number);
        output_.append({digits.data(), digits.size()});
        break;
      }
    }
  }
  output_.append("\n");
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
