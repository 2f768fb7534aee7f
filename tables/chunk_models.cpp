// The published models beside this one, and the row's log fO2 against Frost's (1991) buffers,
// for every computed row of a chunk.

#include <cmath>

#include "models/frost_1991_buffers.hpp"
#include "tables/chunk.hpp"

namespace meltredox::tables {

// Works column by column after run_library(), whose statuses and log fO2 it reads. A row is
// computed from either an oxygen fugacity or a Fe3+/ΣFe, and a model is asked for the other one.
void published_model_columns(const ChunkContext& context, const PreparedChunk& chunk,
                             ChunkOutput& out) {
  const double* log_fo2 = context.result_column(out, &Result::log_fo2);
  const InputColumns& library = chunk.input();
  for (std::size_t c = 0; c < context.number_columns; ++c) {
    const OutputColumn& column = *context.numbers[c];
    const OutputQuantity q = column.quantity;
    // Past this filter, the default case of the switch can only be model_log_fo2 or
    // model_delta_qfm_frost91.
    if (q != OutputQuantity::delta_qfm_frost91 && q != OutputQuantity::delta_nno_frost91 &&
        q != OutputQuantity::model_fe3_fet && q != OutputQuantity::model_log_fo2 &&
        q != OutputQuantity::model_delta_qfm_frost91) {
      continue;
    }
    double* values = out.column(c);
    for (std::size_t i = 0; i < out.rows; ++i) {
      // The row keeps the NaN that run_library() put in these columns.
      if (!has_results(out.status[i])) {
        continue;
      }
      const double t = library.temperature_k[i];
      const double p = library.pressure_kbar[i];
      switch (q) {
        case OutputQuantity::delta_qfm_frost91:
          // A log fO2 of -7.5 with the buffer at -8.5 gives +1.
          values[i] = log_fo2[i] - models::log_fo2_qfm_frost91(t, p);
          break;
        case OutputQuantity::delta_nno_frost91:
          values[i] = log_fo2[i] - models::log_fo2_nno_frost91(t, p);
          break;
        case OutputQuantity::model_fe3_fet:
          if (chunk.offset_row(i)) {
            values[i] = column.model->ferric_fraction(chunk.melt(i), t, p, log_fo2[i]);
          }
          break;
        default:
          // The fraction is the known side here, so the model gives log fO2; on an offset row the
          // cell stays NaN. A model result of -8.0 with the buffer at -8.5 is stored as -8.0 or as
          // 0.5, depending on the quantity.
          if (!chunk.offset_row(i)) {
            const double model_log_fo2 =
                column.model->log_fo2(chunk.melt(i), t, p, chunk.model_fraction(i));
            values[i] = q == OutputQuantity::model_log_fo2
                            ? model_log_fo2
                            : model_log_fo2 - models::log_fo2_qfm_frost91(t, p);
          }
          break;
      }
    }
  }
}

}  // namespace meltredox::tables
