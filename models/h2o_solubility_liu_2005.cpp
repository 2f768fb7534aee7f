/*
 * Evaluates the water solubility law with a single square root, reused for P^1.5; a negative
 * pressure gives NaN.
 */
#include "models/h2o_solubility_liu_2005.hpp"

#include <cmath>

namespace meltredox::models {

double h2o_solubility_liu_2005(double temperature_k, double pressure_mpa) {
  const double root = std::sqrt(pressure_mpa);
  const double p_1_5 = pressure_mpa * root;
  return (354.94 * root + 9.623 * pressure_mpa - 1.5223 * p_1_5) / temperature_k +
         0.0012439 * p_1_5;
}

}  // namespace meltredox::models
