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
  for (const ResultQuantity& number : result_quantities) {
    out.set(std::string(number.member), r.*number.value);
  }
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
