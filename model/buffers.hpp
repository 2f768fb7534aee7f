#pragma once

namespace meltredox::model {

// log10 fO2 (bar) of the nickel-nickel oxide and fayalite-magnetite-quartz buffers at
// temperature T (K) and pressure P (kbar).
double log_fo2_nno(double temperature_k, double pressure_kbar);
double log_fo2_fmq(double temperature_k, double pressure_kbar);

struct OxygenBuffers {
  double log_fo2_nno;
  double log_fo2_fmq;
};

// Both buffers at once, with log10 T taken once: the same bits as the two calls above.
OxygenBuffers oxygen_buffers(double temperature_k, double pressure_kbar);

}  // namespace meltredox::model
