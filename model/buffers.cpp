#include "model/buffers.hpp"

#include <cmath>

#include "model/single.hpp"

namespace meltredox {

// The pressure enters both buffers in GPa (P / 10). The evaluation order is part of the result.

double log_fo2_nno(double temperature_k, double pressure_kbar) {
  const double t = temperature_k;
  const double p = pressure_kbar;
  const double a = ((p * 450.0) / 10.0) / t;
  const double b = single(1.1f) * std::log10(t);
  const double c = ((single(12.78f) - 25073.0 / t) - b) + a;
  return c + ((p * single(0.025f)) / 10.0);
}

double log_fo2_fmq(double temperature_k, double pressure_kbar) {
  const double t = temperature_k;
  const double p = pressure_kbar;
  const double a = single(24.45f) * std::log10(t);
  const double b = t * single(0.00484f) + 82.75;
  const double c = (b - 30681.0 / t) - a;
  const double d = ((p * 940.0) / 10.0) / t + c;
  return d - ((p * single(0.02f)) / 10.0);
}

}  // namespace meltredox
