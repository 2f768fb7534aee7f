#include "batch/result_columns.hpp"

#include "meltredox/meltredox.hpp"

namespace meltredox::batch {

void write_results(CsvWriter& writer, const RedoxState& state) {
  const RedoxEvaluation& e = state.evaluation;
  writer.number(state.fe2o3_wt);
  writer.number(state.feo_wt);
  writer.number(state.ferric_fraction);
  writer.number(state.delta_nno);
  writer.number(state.delta_fmq);
  writer.number(state.log_fo2);
  writer.number(e.k_pol);
  writer.number(e.species.o_bridging);
  writer.number(e.species.o_non_bridging);
  writer.number(e.species.o_free);
  writer.number(e.hydroxyl);
  writer.number(e.structural_term);
  writer.number(e.k18);
  writer.number(e.k19);
  writer.number(e.k20);
  writer.number(e.k21);
  writer.text(to_string(e.newton.outcome));
}

void write_empty_results(CsvWriter& writer) {
  for (std::size_t i = 0; i < result_columns.size(); ++i) {
    writer.empty();
  }
}

}  // namespace meltredox::batch
