/*
 * Turns the page's nested JavaScript object into the library's melt, iron, conditions and optional
 * fugacity. Absent numbers travel on as NaN instead of stopping the reading, and the values as
 * typed are kept beside the converted ones. The melt, iron and conditions entries must be objects,
 * since JavaScript throws on reading a key of undefined.
 */
#include "web/binding/melt_input.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "tables/fugacity_offsets.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

// Nothing is parsed: a string such as "50" gives NaN too.
double number_at(const val& object, const char* key) {
  const val value = object[key];
  return value.isNumber() ? value.as<double>() : std::numeric_limits<double>::quiet_NaN();
}

std::string text_at(const val& object, const char* key) {
  const val value = object[key];
  return value.isString() ? value.as<std::string>() : std::string();
}

}  // namespace

MeltInput read_melt_input(const val& input) {
  MeltInput in;
  const val m = input["melt"];
  // Filled by position, so this order must follow the members of Melt.
  in.melt = {number_at(m, "sio2_wt"), number_at(m, "tio2_wt"), number_at(m, "al2o3_wt"),
             number_at(m, "mno_wt"),  number_at(m, "mgo_wt"),  number_at(m, "cao_wt"),
             number_at(m, "na2o_wt"), number_at(m, "k2o_wt"),  number_at(m, "p2o5_wt"),
             number_at(m, "h2o_wt")};
  const val iron = input["iron"];
  const std::string form = text_at(iron, "form");
  if (form == "split") {
    in.iron = Iron::split(number_at(iron, "fe2o3_wt"), number_at(iron, "feo_wt"));
  } else if (form == "ferric_fraction") {
    in.iron = Iron::ferric_fraction(number_at(iron, "feot_wt"), number_at(iron, "fe3_fet"));
  } else {
    // Also taken for a missing or unknown form.
    in.iron = Iron::total(number_at(iron, "feot_wt"));
  }
  const val at = input["conditions"];
  in.temperature = number_at(at, "temperature");
  // Any text but "C", even none, means kelvin; likewise any but "MPa" means kbar below.
  in.temperature_unit =
      text_at(at, "temperature_unit") == "C" ? tables::Unit::celsius : tables::Unit::kelvin;
  in.pressure = number_at(at, "pressure");
  in.pressure_unit = text_at(at, "pressure_unit") == "MPa" ? tables::Unit::mpa : tables::Unit::kbar;
  in.conditions = {tables::to_kelvin(in.temperature, in.temperature_unit),
                   tables::to_kbar(in.pressure, in.pressure_unit)};
  const val fugacity = input["fugacity"];
  // Null or undefined leaves in.fugacity empty.
  if (!fugacity.isNull() && !fugacity.isUndefined()) {
    const std::string buffer = text_at(fugacity, "buffer");
    // Any other name, "FMQ" included, falls to dfmq.
    in.offset_field = buffer == "NNO"           ? tables::Field::dnno
                      : buffer == "QFM_Frost91" ? tables::Field::dqfm_frost91
                      : buffer == "NNO_Frost91" ? tables::Field::dnno_frost91
                                                : tables::Field::dfmq;
    in.typed_offset = number_at(fugacity, "offset");
    // Needs the conditions set above, already in K and kbar.
    const tables::LibraryOffset offset = tables::library_offset(
        in.offset_field, in.typed_offset, in.conditions.temperature_k, in.conditions.pressure_kbar);
    // Without a temperature or pressure there is no buffer: the melt is refused for what it lacks.
    const bool converted = std::isfinite(offset.offset) || !std::isfinite(in.typed_offset);
    // A finite typed offset, say 1.5, whose conversion is not finite stays 1.5, so the offset is
    // not itself reported as missing; a typed NaN takes the converted value.
    in.fugacity = Fugacity{offset.buffer, converted ? offset.offset : in.typed_offset};
  }
  return in;
}

}  // namespace meltredox::web
