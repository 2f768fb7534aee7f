#pragma once

// The console's two calculations with every intermediate quantity of the model, for the tests
// that hold the model's bits: the console itself sees only their results.

#include "app/record_calculations.hpp"
#include "redox/oxide_weights.hpp"
#include "redox/redox_state.hpp"

namespace meltredox::test {

inline redox::RedoxState iron_redox_state(const console::MeltInput& melt, Buffer buffer) {
  return redox::split_iron(redox::oxide_weights(console::melt_of(melt), 0.0, melt.feo_total_wt),
                           melt.temperature_k, melt.pressure_kbar, buffer,
                           buffer == Buffer::NNO ? melt.delta_nno : melt.delta_fmq);
}

inline redox::RedoxState oxygen_fugacity_state(const console::MeltInput& melt) {
  return redox::equilibrium_fugacity(
      redox::oxide_weights(console::melt_of(melt), melt.fe2o3_wt, melt.feo_wt), melt.temperature_k,
      melt.pressure_kbar);
}

}  // namespace meltredox::test
