#pragma once

#include <emscripten/val.h>

#include <optional>

#include "meltredox/meltredox.hpp"
#include "tables/quantities.hpp"

namespace meltredox::web {

// One melt as the page's form gives it:
//   {melt: {sio2_wt, ..., h2o_wt}, iron: {form: "total"|"split"|"ferric_fraction", feot_wt,
//    fe2o3_wt, feo_wt, fe3_fet}, conditions: {temperature, temperature_unit: "K"|"C",
//    pressure, pressure_unit: "kbar"|"MPa"}, fugacity: {buffer: "NNO"|"FMQ"|"QFM_Frost91"|
//    "NNO_Frost91", offset} or null}
// A number that is not given is NaN, which validate() refuses as not finite. An offset above
// one of Frost's (1991) buffers becomes the same fugacity above the model's, at the melt's T and
// P, as the batch program turns a DQFM_Frost91 column into the model's offset.
struct MeltInput {
  Melt melt;
  Iron iron;
  Conditions conditions;  // in K and kbar, converted as the batch program converts its columns
  std::optional<Fugacity> fugacity;
  // The conditions as typed.
  double temperature = 0.0;
  tables::Unit temperature_unit = tables::Unit::kelvin;
  double pressure = 0.0;
  tables::Unit pressure_unit = tables::Unit::kbar;
  // The offset as typed, and the table column it is: DNNO, DFMQ, DQFM_Frost91 or DNNO_Frost91.
  double typed_offset = 0.0;
  tables::Field offset_field = tables::Field::dfmq;
};

MeltInput read_melt_input(const emscripten::val& input);

}  // namespace meltredox::web
