/*
 * Writes the computed cells of one row in the order of the header names, or the same number of
 * empty cells for a row without results, so that whatever follows stays under its own column.
 */
#include "batch/result_columns.hpp"

#include <iterator>

#include "meltredox/meltredox.hpp"

namespace meltredox::batch {

void write_results(CsvWriter& writer, const RedoxState& state) {
  const RedoxEvaluation& e = state.evaluation;
  const double values[] = {
      state.fe2o3_wt,
      state.feo_wt,
      state.ferric_fraction,
      state.delta_nno,
      state.delta_fmq,
      state.log_fo2,
      e.k_pol,
      e.species.o_bridging,
      e.species.o_non_bridging,
      e.species.o_free,
      e.hydroxyl,
      e.structural_term,
      e.k18,
      e.k19,
      e.k20,
      e.k21,
  };
  // Sixteen numbers and the solver's outcome make seventeen; this checks the count only, not the
  // order.
  static_assert(std::size(values) + 1 == result_columns.size());
  writer.numbers(values, std::size(values));
  writer.text(to_string(e.newton.outcome));
}

void write_empty_results(CsvWriter& writer) {
  for (std::size_t i = 0; i < result_columns.size(); ++i) {
    writer.empty();
  }
}

}  // namespace meltredox::batch
