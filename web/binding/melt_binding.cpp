// One melt from JavaScript: plain objects in, plain objects out, through the library's own
// validate() and calculate(). Names and units are those of the public headers.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "meltredox/meltredox.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

// A number the page did not give is NaN, which validate() refuses as not finite.
double number_at(const val& object, const char* key) {
  const val value = object[key];
  return value.isNumber() ? value.as<double>() : std::numeric_limits<double>::quiet_NaN();
}

std::string text_at(const val& object, const char* key) {
  const val value = object[key];
  return value.isString() ? value.as<std::string>() : std::string();
}

struct MeltInput {
  Melt melt;
  Iron iron;
  Conditions conditions;
  std::optional<Fugacity> fugacity;
};

// {melt: {sio2_wt, ...}, iron: {form, feot_wt, fe2o3_wt, feo_wt, fe3_fet},
//  conditions: {temperature_k, pressure_kbar}, fugacity: {buffer: "NNO"|"FMQ", offset} or null}
MeltInput read_input(const val& input) {
  MeltInput in;
  const val m = input["melt"];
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
    in.iron = Iron::total(number_at(iron, "feot_wt"));
  }
  const val at = input["conditions"];
  in.conditions = {number_at(at, "temperature_k"), number_at(at, "pressure_kbar")};
  const val fugacity = input["fugacity"];
  if (!fugacity.isNull() && !fugacity.isUndefined()) {
    const Buffer buffer = text_at(fugacity, "buffer") == "NNO" ? Buffer::NNO : Buffer::FMQ;
    in.fugacity = Fugacity{buffer, number_at(fugacity, "offset")};
  }
  return in;
}

val problem_object(const Problem& problem) {
  val out = val::object();
  out.set("quantity", std::string(to_string(problem.quantity)));
  out.set("kind", static_cast<int>(problem.kind));
  out.set("message", describe(problem));
  return out;
}

val result_object(const Result& r) {
  val out = val::object();
  out.set("status", std::string(to_string(r.status)));
  out.set("has_results", has_results(r.status));
  out.set("problem", r.problem.kind == ProblemKind::none ? val::null() : problem_object(r.problem));
  out.set("newton_steps", r.newton_steps);
  const auto put = [&out](const char* name, double value) { out.set(name, value); };
  put("fe2o3_wt", r.fe2o3_wt);
  put("feo_wt", r.feo_wt);
  put("fe3_fet", r.fe3_fet);
  put("ferrous_ferric_ratio", r.ferrous_ferric_ratio);
  put("log_fo2", r.log_fo2);
  put("log_fo2_nno", r.log_fo2_nno);
  put("log_fo2_fmq", r.log_fo2_fmq);
  put("delta_nno", r.delta_nno);
  put("delta_fmq", r.delta_fmq);
  put("k_pol", r.k_pol);
  put("o_bridging", r.o_bridging);
  put("o_non_bridging", r.o_non_bridging);
  put("o_free", r.o_free);
  put("hydroxyl", r.hydroxyl);
  put("structural_term", r.structural_term);
  put("k18", r.k18);
  put("k19", r.k19);
  put("k20", r.k20);
  put("k21", r.k21);
  return out;
}

// Every problem of the input, each with the quantity it concerns and the library's words.
val validate_melt(const val& input) {
  const MeltInput in = read_input(input);
  val out = val::array();
  for (const Problem& problem : validate(in.melt, in.iron, in.conditions, in.fugacity)) {
    out.call<void>("push", problem_object(problem));
  }
  return out;
}

val calculate_melt(const val& input) {
  const MeltInput in = read_input(input);
  return result_object(calculate(in.melt, in.iron, in.conditions, in.fugacity));
}

std::string library_version() {
  return std::string(version);
}

}  // namespace

EMSCRIPTEN_BINDINGS(meltredox_melt) {
  emscripten::function("validate", &validate_melt);
  emscripten::function("calculate", &calculate_melt);
  emscripten::function("version", &library_version);
  emscripten::constant("maxBufferOffset", max_buffer_offset);
}

}  // namespace meltredox::web
