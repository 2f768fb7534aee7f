// One melt from JavaScript: plain objects in, plain objects out, through the library's own
// validate() and calculate(). Names and units are those of the public headers.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "meltredox/meltredox.hpp"
#include "web/binding/melt_input.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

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
  const MeltInput in = read_melt_input(input);
  val out = val::array();
  for (const Problem& problem : validate(in.melt, in.iron, in.conditions, in.fugacity)) {
    out.call<void>("push", problem_object(problem));
  }
  return out;
}

val calculate_melt(const val& input) {
  const MeltInput in = read_melt_input(input);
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
