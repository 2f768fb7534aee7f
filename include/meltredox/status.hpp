#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "meltredox/export.hpp"
#include "meltredox/quantities.h"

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

// The input quantity a problem concerns: `none`, or one of the library's inputs
// (<meltredox/quantities.h>), by its fixed code.
enum class Quantity : std::uint8_t {
  none = 0,  // not known, or the input as a whole
#define MELTREDOX_QUANTITY_ENUMERATOR(member, quantity, code, ...) quantity = code,
  MELTREDOX_INPUTS(MELTREDOX_QUANTITY_ENUMERATOR)
#undef MELTREDOX_QUANTITY_ENUMERATOR
};

// "SiO2", ..., "H2O", "Fe3+/ΣFe", "temperature", "pressure", "offset"; "" for none and for a
// code that is no quantity.
MELTREDOX_API std::string_view to_string(Quantity quantity);

// Why an input was refused (the list and the codes: <meltredox/quantities.h>).
enum class ProblemKind : std::uint8_t {
#define MELTREDOX_PROBLEM_ENUMERATOR(kind, code) kind = code,
  MELTREDOX_PROBLEM_KINDS(MELTREDOX_PROBLEM_ENUMERATOR)
#undef MELTREDOX_PROBLEM_ENUMERATOR
};

// Whether a code read from outside (C, a byte of a column) is one of the enumeration's, so that
// a caller never describes or stores a code the library does not know.
MELTREDOX_API bool is_known(Quantity quantity);
MELTREDOX_API bool is_known(ProblemKind kind);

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
