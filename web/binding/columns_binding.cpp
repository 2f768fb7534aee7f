// The column call from JavaScript: the caller lays each column out in the module's memory and
// passes the addresses by name ({sio2_wt: address, ...}); an absent name is an absent column.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>

#include "meltredox/columns.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

template <typename T>
T* address_at(const val& addresses, const char* key) {
  const val value = addresses[key];
  return value.isNumber() ? reinterpret_cast<T*>(value.as<std::uintptr_t>()) : nullptr;
}

// Buffers are given per row as bytes: 0 NNO, 1 FMQ (the enumeration's values).
void calculate_columns_at(double rows, const val& in, const val& out) {
  InputColumns input;
  input.rows = static_cast<std::size_t>(rows);
  input.sio2_wt = address_at<const double>(in, "sio2_wt");
  input.tio2_wt = address_at<const double>(in, "tio2_wt");
  input.al2o3_wt = address_at<const double>(in, "al2o3_wt");
  input.mno_wt = address_at<const double>(in, "mno_wt");
  input.mgo_wt = address_at<const double>(in, "mgo_wt");
  input.cao_wt = address_at<const double>(in, "cao_wt");
  input.na2o_wt = address_at<const double>(in, "na2o_wt");
  input.k2o_wt = address_at<const double>(in, "k2o_wt");
  input.p2o5_wt = address_at<const double>(in, "p2o5_wt");
  input.h2o_wt = address_at<const double>(in, "h2o_wt");
  input.feot_wt = address_at<const double>(in, "feot_wt");
  input.fe2o3_wt = address_at<const double>(in, "fe2o3_wt");
  input.feo_wt = address_at<const double>(in, "feo_wt");
  input.fe3_fet = address_at<const double>(in, "fe3_fet");
  input.temperature_k = address_at<const double>(in, "temperature_k");
  input.pressure_kbar = address_at<const double>(in, "pressure_kbar");
  input.offset = address_at<const double>(in, "offset");
  input.buffers = address_at<const Buffer>(in, "buffers");

  ResultColumns output;
  output.status = address_at<Status>(out, "status");
  output.problem_quantity = address_at<Quantity>(out, "problem_quantity");
  output.problem_kind = address_at<ProblemKind>(out, "problem_kind");
  output.newton_steps = address_at<std::int32_t>(out, "newton_steps");
  output.fe2o3_wt = address_at<double>(out, "fe2o3_wt");
  output.feo_wt = address_at<double>(out, "feo_wt");
  output.fe3_fet = address_at<double>(out, "fe3_fet");
  output.ferrous_ferric_ratio = address_at<double>(out, "ferrous_ferric_ratio");
  output.log_fo2 = address_at<double>(out, "log_fo2");
  output.log_fo2_nno = address_at<double>(out, "log_fo2_nno");
  output.log_fo2_fmq = address_at<double>(out, "log_fo2_fmq");
  output.delta_nno = address_at<double>(out, "delta_nno");
  output.delta_fmq = address_at<double>(out, "delta_fmq");
  output.k_pol = address_at<double>(out, "k_pol");
  output.o_bridging = address_at<double>(out, "o_bridging");
  output.o_non_bridging = address_at<double>(out, "o_non_bridging");
  output.o_free = address_at<double>(out, "o_free");
  output.hydroxyl = address_at<double>(out, "hydroxyl");
  output.structural_term = address_at<double>(out, "structural_term");
  output.k18 = address_at<double>(out, "k18");
  output.k19 = address_at<double>(out, "k19");
  output.k20 = address_at<double>(out, "k20");
  output.k21 = address_at<double>(out, "k21");

  // One thread: the module is built without threads; the page spreads tables over workers.
  calculate_columns(input, output, 1);
}

}  // namespace

EMSCRIPTEN_BINDINGS(meltredox_columns) {
  emscripten::function("calculateColumns", &calculate_columns_at);
}

}  // namespace meltredox::web
