#pragma once

#include "meltredox/inputs.hpp"
#include "tables/quantities.hpp"

namespace meltredox::tables {

// An oxygen fugacity as the library takes it: an offset above the model's own NNO or FMQ.
struct LibraryOffset {
  double offset;
  Buffer buffer;
};

// The fugacity `value` of an offset field (DNNO, DFMQ, DQFM_Frost91, DNNO_Frost91 or an absolute
// logfO2) at t (K) and p (kbar), above the model's buffer: DNNO and DFMQ as they are, the others
// shifted by the buffers (value + QFM_Frost91 − FMQ, value + NNO_Frost91 − NNO, value − FMQ).
LibraryOffset library_offset(Field field, double value, double t, double p);

}  // namespace meltredox::tables
