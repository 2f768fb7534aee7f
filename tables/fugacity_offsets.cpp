/*
 * Restates a fugacity as an offset above the model's own buffer, adding the reference it was given
 * against and subtracting the model's buffer at the same t and p.
 */
#include "tables/fugacity_offsets.hpp"

#include "model/buffers.hpp"
#include "models/frost_1991_buffers.hpp"

namespace meltredox::tables {

LibraryOffset library_offset(Field field, double value, double t, double p) {
  switch (field) {
    case Field::dnno:
      return {value, Buffer::NNO};
    case Field::dqfm_frost91:
      // If the other buffer lies 0.2 above the model's, 1.0 becomes 1.2.
      return {value + models::log_fo2_qfm_frost91(t, p) - model::log_fo2_fmq(t, p), Buffer::FMQ};
    case Field::dnno_frost91:
      return {value + models::log_fo2_nno_frost91(t, p) - model::log_fo2_nno(t, p), Buffer::NNO};
    case Field::log_fo2:
      return {value - model::log_fo2_fmq(t, p), Buffer::FMQ};
    default:
      return {value, Buffer::FMQ};
  }
}

}  // namespace meltredox::tables
