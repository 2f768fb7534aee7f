/*
 * Computes log10 fO2 of two oxygen buffers from one three-coefficient equation, choosing the
 * quartz-fayalite-magnetite coefficients by comparing the temperature with the pressure-dependent
 * quartz transition.
 */
#include "models/frost_1991_buffers.hpp"

namespace meltredox::models {

namespace {

struct Buffer {
  double a;
  double b;
  double c;
};

constexpr Buffer qfm_beta_quartz{-25096.3, 8.735, 0.110};
constexpr Buffer qfm_alpha_quartz{-26455.3, 10.344, 0.092};
constexpr Buffer nno{-24930.0, 9.36, 0.046};

double log_fo2(const Buffer& buffer, double t, double pressure_kbar) {
  const double p = pressure_kbar * 1000.0;  // bar
  // The pressure term counts from 1 bar, where it is zero.
  return buffer.a / t + buffer.b + buffer.c * (p - 1.0) / t;
}

}  // namespace

double alpha_beta_quartz_temperature_k(double pressure_kbar) {
  // At 1 kbar this is 846.15 + 25 = 871.15 K; 573 is in °C.
  return 573.0 + 273.15 + 0.025 * (pressure_kbar * 1000.0);
}

double log_fo2_qfm_frost91(double temperature_k, double pressure_kbar) {
  const bool alpha = temperature_k < alpha_beta_quartz_temperature_k(pressure_kbar);
  return log_fo2(alpha ? qfm_alpha_quartz : qfm_beta_quartz, temperature_k, pressure_kbar);
}

double log_fo2_nno_frost91(double temperature_k, double pressure_kbar) {
  return log_fo2(nno, temperature_k, pressure_kbar);
}

}  // namespace meltredox::models
