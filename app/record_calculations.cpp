/*
 * Adapts the console's flat record to the grouped arguments of the library's unchecked
 * calculations.
 */
#include "app/record_calculations.hpp"

namespace meltredox::console {

// The values are matched by position, so their order here must follow the members of Melt.
Melt melt_of(const MeltInput& m) {
  return {m.sio2_wt, m.tio2_wt, m.al2o3_wt, m.mno_wt,  m.mgo_wt,
          m.cao_wt,  m.na2o_wt, m.k2o_wt,   m.p2o5_wt, m.h2o_total_wt};
}

// Only the chosen buffer's offset is passed on: delta_nno for NNO, delta_fmq for anything else.
Result iron_redox_state(const MeltInput& melt, Buffer buffer) {
  return iron_split_unchecked(melt_of(melt), melt.feo_total_wt,
                              {melt.temperature_k, melt.pressure_kbar},
                              {buffer, buffer == Buffer::NNO ? melt.delta_nno : melt.delta_fmq});
}

Result oxygen_fugacity(const MeltInput& melt) {
  return oxygen_fugacity_unchecked(melt_of(melt), melt.fe2o3_wt, melt.feo_wt,
                                   {melt.temperature_k, melt.pressure_kbar});
}

}  // namespace meltredox::console
