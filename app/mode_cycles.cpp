/*
 * Repeats one calculation on the caller's record until a ProgramStop leaves the loop: budget
 * check, dialogue, calculation, report, count. The two iron split modes share a loop and differ
 * only in the dialogue and buffer they pass; the fugacity mode has its own because it fills other
 * fields. Results are stored in the record, so they are still there when the next dialogue runs.
 */
#include "app/mode_cycles.hpp"

#include "app/input_dialogue.hpp"
#include "app/program_stop.hpp"
#include "app/record_calculations.hpp"
#include "app/result_report.hpp"

namespace meltredox::console {

namespace {

// The polymerisation solve is pure; the console reports the one failure it can meet.
void write_newton_error(Console& console, const Result& state) {
  if (state.status == Status::vanishing_derivative) {
    console.write_text_line("ERR");
  }
}

using Dialogue = bool (*)(Console&, MeltInput&);

[[noreturn]] void iron_split_cycles(Console& console, MeltInput& melt, CycleBudget& budget,
                                    Dialogue dialogue, Buffer buffer) {
  for (;;) {
    budget.before_cycle();
    // A false return starts over without calculating or reporting; done_ stays as it was, so the
    // round does not use up the cap.
    if (!dialogue(console, melt)) {
      continue;
    }
    const Result state = iron_redox_state(melt, buffer);
    // ERR does not end the cycle: the figures in `state` are still stored, reported and counted.
    write_newton_error(console, state);
    melt.fe2o3_wt = state.fe2o3_wt;
    melt.feo_wt = state.feo_wt;
    write_iron_split_report(console, melt.fe2o3_wt, melt.feo_wt);
    budget.after_report();
  }
}

}  // namespace

void CycleBudget::before_cycle() const {
  // With a cap of 2 the check passes at done_ 0 and 1 and throws at 2; a cap of 0 stops before the
  // first question.
  if (max_cycles_ && done_ >= *max_cycles_) {
    throw ProgramStop(StopReason::cycle_limit);
  }
}

void iron_split_at_nno_cycles(Console& console, MeltInput& melt, CycleBudget& budget) {
  iron_split_cycles(console, melt, budget, ask_iron_split_at_nno, Buffer::NNO);
}

void iron_split_at_fmq_cycles(Console& console, MeltInput& melt, CycleBudget& budget) {
  iron_split_cycles(console, melt, budget, ask_iron_split_at_fmq, Buffer::FMQ);
}

void oxygen_fugacity_cycles(Console& console, MeltInput& melt, CycleBudget& budget) {
  for (;;) {
    budget.before_cycle();
    if (!ask_iron_redox_state(console, melt)) {
      continue;
    }
    const Result state = oxygen_fugacity(melt);
    write_newton_error(console, state);
    melt.delta_nno = state.delta_nno;
    melt.delta_fmq = state.delta_fmq;
    write_fugacity_report(console, melt.delta_nno, melt.delta_fmq);
    budget.after_report();
  }
}

}  // namespace meltredox::console
