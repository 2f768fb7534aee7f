/*
 * Puts the reason for a stop into words on one MessageLine, which goes to `err` only at the end of
 * write_stop_message. The four reasons about a reply share a prefix with the line number and leave
 * the rest to describe_unreadable_reply, which appends to whatever the line already holds. A
 * broken pipe and the cycle cap return before the line is written, so the program name already in
 * it is dropped.
 */
#include "app/stop_message.hpp"

#include <cerrno>
#include <cstring>

#include "app/message_line.hpp"
#include "app/reply_syntax.hpp"

namespace meltredox::console {

void describe_unreadable_reply(MessageLine& line, const ProgramStop& stop) {
  switch (stop.reason) {
    case StopReason::not_a_number:
      line.quoted(stop.reply) << " is not a number";
      break;
    case StopReason::not_a_whole_number:
      line.quoted(stop.reply) << " is not a whole number";
      break;
    case StopReason::out_of_range:
      line.quoted(stop.reply) << " is too large to be read";
      break;
    case StopReason::reply_too_long:
      line << "a reply longer than " << longest_reply << " characters, ";
      line.quoted(stop.reply);
      break;
    // The other reasons append nothing, and the caller's line stays as it was.
    default:
      break;
  }
}

void write_stop_message(ByteSink& err, const ProgramStop& stop) {
  MessageLine line;
  line << "meltredox: ";
  switch (stop.reason) {
    case StopReason::end_of_input:
      line << "end of file during a read: the input ended before the reply that was asked for";
      break;
    case StopReason::not_a_number:
    case StopReason::not_a_whole_number:
    case StopReason::out_of_range:
    case StopReason::reply_too_long:
      line << "input syntax error on line " << stop.line << ": ";
      describe_unreadable_reply(line, stop);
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
    case StopReason::session_closed:
      line << "end of input: goodbye";
      break;
    case StopReason::cycle_limit:
      return;
  }
  line.write_to(err);
}

}  // namespace meltredox::console
