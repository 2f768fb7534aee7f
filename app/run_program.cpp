/*
 * Runs the calculator until it stops and turns the reason into a message and an exit status. A
 * stop arrives as a thrown ProgramStop; when run_console returns instead, the preset cycle_limit
 * stands and gives status 0. Pending output is flushed first, and only then are the message
 * written and the status chosen, both from the same stop.
 */
#include "app/run_program.hpp"

#include "app/console.hpp"
#include "app/mode_cycles.hpp"
#include "app/program_entry.hpp"
#include "app/program_stop.hpp"
#include "app/stop_message.hpp"

namespace meltredox::console {

namespace {

int status_of(StopReason reason) {
  switch (reason) {
    case StopReason::end_of_input:
      return exit_status::end_of_input;
    case StopReason::not_a_number:
    case StopReason::not_a_whole_number:
    case StopReason::out_of_range:
    case StopReason::reply_too_long:
      return exit_status::input_syntax_error;
    case StopReason::read_failed:
      return exit_status::input_failed;
    case StopReason::write_failed:
      return exit_status::output_failed;
    case StopReason::session_closed:
      return exit_status::session_closed;
    case StopReason::cycle_limit:
      break;
  }
  return exit_status::cycle_limit_reached;
}

}  // namespace

int run_program(ByteSource& in, ByteSink& out, ByteSink& err, const RunOptions& options) {
  Console console(in, out, options.terminal ? &err : nullptr);
  CycleBudget budget(options.max_cycles);
  ProgramStop stop(StopReason::cycle_limit);
  try {
    run_console(console, budget);
  } catch (const ProgramStop& caught) {
    stop = caught;
  }
  if (stop.reason != StopReason::write_failed) {
    // The output comes before the message, and may itself fail to go out.
    try {
      console.flush();
    } catch (const ProgramStop& caught) {
      // A stop thrown by the flush replaces the earlier reason: with write_failed, a run that had
      // met end_of_input returns 3, not 1.
      stop = caught;
    }
  }
  write_stop_message(err, stop);
  return status_of(stop.reason);
}

}  // namespace meltredox::console
