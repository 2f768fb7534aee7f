/*
 * Evaluates log10 fO2 of two oxygen buffers from closed formulas in temperature and pressure. The
 * single and paired entry points share the same two helpers, which take log10 T as an argument so
 * that the pair needs one logarithm. Temperature is not checked here: zero or below yields no
 * finite value.
 */
#include "model/buffers.hpp"

#include <cmath>

#include "model/single.hpp"

namespace meltredox::model {

namespace {

// The pressure enters both buffers in GPa (P / 10). The evaluation order is part of the result.

double nno(double t, double log10_t, double p) {
  // At 10 kbar and 1500 K this is 450 / 1500 = 0.3 log units.
  const double a = ((p * 450.0) / 10.0) / t;
  const double b = single(1.1f) * log10_t;
  const double c = ((single(12.78f) - 25073.0 / t) - b) + a;
  return c + ((p * single(0.025f)) / 10.0);
}

double fmq(double t, double log10_t, double p) {
  const double a = single(24.45f) * log10_t;
  const double b = t * single(0.00484f) + 82.75;
  const double c = (b - 30681.0 / t) - a;
  // At 10 kbar and 1880 K the pressure adds 940 / 1880 = 0.5; the next line takes off 0.02.
  const double d = ((p * 940.0) / 10.0) / t + c;
  return d - ((p * single(0.02f)) / 10.0);
}

}  // namespace

double log_fo2_nno(double temperature_k, double pressure_kbar) {
  return nno(temperature_k, std::log10(temperature_k), pressure_kbar);
}

double log_fo2_fmq(double temperature_k, double pressure_kbar) {
  return fmq(temperature_k, std::log10(temperature_k), pressure_kbar);
}

OxygenBuffers oxygen_buffers(double temperature_k, double pressure_kbar) {
  const double log10_t = std::log10(temperature_k);
  return {nno(temperature_k, log10_t, pressure_kbar), fmq(temperature_k, log10_t, pressure_kbar)};
}

}  // namespace meltredox::model
