#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "meltredox/export.hpp"

namespace meltredox {
inline namespace v1 {

// How a calculation ended. Only `converged`, `step_limit` and `vanishing_derivative` carry
// results; the other states leave every number of the result NaN.
enum class Status : std::uint8_t {
  not_computed,          // the record was never filled in
  converged,             // the polymerisation equilibrium was solved to its tolerance
  step_limit,            // its Newton iteration stopped after 60 steps: the results are doubtful
  vanishing_derivative,  // its Newton iteration met a flat residual: the results are doubtful
  not_finite,            // the model's arithmetic gave an infinity or a NaN
  invalid_input,         // refused before the model ran: see the problem
};

// "converged", "step_limit", "vanishing_derivative", "not_finite", "invalid_input",
// "not_computed".
MELTREDOX_API std::string_view to_string(Status status);

// True for the three states that carry results.
constexpr bool has_results(Status status) {
  return status == Status::converged || status == Status::step_limit ||
         status == Status::vanishing_derivative;
}

// The input quantity a problem concerns.
enum class Quantity : std::uint8_t {
  none,  // not known, or the input as a whole
  sio2,
  tio2,
  al2o3,
  feot,
  fe2o3,
  feo,
  mno,
  mgo,
  cao,
  na2o,
  k2o,
  p2o5,
  h2o,
  fe3_fet,
  temperature,
  pressure,
  offset,
};

// "SiO2", ..., "H2O", "Fe3+/ΣFe", "temperature", "pressure", "offset"; "" for none.
MELTREDOX_API std::string_view to_string(Quantity quantity);

enum class ProblemKind : std::uint8_t {
  none,
  not_finite,                // NaN or infinite
  negative,                  // a content or a pressure below 0
  temperature_not_positive,  // T <= 0 K
  pressure_below_minimum,    // 0 < P < 0.001 kbar: refused as the interactive dialogue refuses it
  empty_composition,         // every oxide and the water are 0
  offset_out_of_range,       // |offset| > 15 log units: no buffer distance a melt can have
  fraction_out_of_range,     // Fe3+/ΣFe not strictly between 0 and 1
  zero_ferric_iron,          // Fe2O3 = 0: the fugacity would be -infinity
  zero_ferrous_iron,         // FeO = 0: the fugacity would be +infinity
  needs_total_iron,          // the iron split at an imposed fO2 reads FeOT, not Fe2O3 and FeO
  needs_iron_state,          // the fugacity needs Fe2O3 and FeO, or FeOT and Fe3+/ΣFe
  no_iron,                   // FeOT = 0 with a Fe3+/ΣFe: there is no iron to give a fugacity
  missing,                   // a column the row's calculation reads is empty in this row
  result_not_finite,         // the inputs passed every check but a result is not finite
  unknown_buffer,            // an offset's buffer code is neither NNO nor FMQ (from C or raw bytes)
};

struct Problem {
  Quantity quantity = Quantity::none;
  ProblemKind kind = ProblemKind::none;

  friend constexpr bool operator==(const Problem&, const Problem&) = default;
};

// The problem in words, e.g. "SiO2 is negative", "the temperature must be above 0 K".
MELTREDOX_API std::string describe(const Problem& problem);

// The largest offset from a buffer that is accepted, in log10 units.
inline constexpr double max_buffer_offset = 15.0;

}  // namespace v1
}  // namespace meltredox
