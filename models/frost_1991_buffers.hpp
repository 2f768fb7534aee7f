#pragma once

// The oxygen buffers as Frost (1991) tabulates them and as other tools report offsets from them:
// log10 fO2 = A/T + B + C (P − 1)/T with T in K and P in bar (formed here from kbar). These are
// not the buffer equations of the project's own model, which keeps its own.
namespace meltredox::models {

// Quartz-fayalite-magnetite, on β-quartz at and above 573 °C + 0.025 K per bar of pressure and on
// α-quartz below (the α-β transition), so the value steps slightly across the transition.
double log_fo2_qfm_frost91(double temperature_k, double pressure_kbar);

// Nickel-nickel oxide.
double log_fo2_nno_frost91(double temperature_k, double pressure_kbar);

// The α-β quartz transition temperature (K) that selects the QFM branch.
double alpha_beta_quartz_temperature_k(double pressure_kbar);

}  // namespace meltredox::models
