#pragma once

namespace meltredox::model {

// The model's published coefficients were stored in single precision. The widened float is the
// value the calculation uses, so a coefficient written `single(29.63f)` is 29.6299991607666.
constexpr double single(float coefficient) {
  return static_cast<double>(coefficient);
}

}  // namespace meltredox::model
