#pragma once

#include <cstdint>
#include <limits>

#include "meltredox/status.hpp"

namespace meltredox {
inline namespace v1 {

// Everything one calculation yields. Every number is NaN until a calculation fills it in, and
// stays NaN when the status carries no results.
struct Result {
  static constexpr double unset = std::numeric_limits<double>::quiet_NaN();

  Status status = Status::not_computed;
  Problem problem;       // why the input was refused, or what made the result not finite
  int newton_steps = 0;  // steps of the polymerisation solve

  // The numbers, as <meltredox/quantities.h> lists them (MELTREDOX_RESULT_NUMBERS): the iron
  // as computed by the iron split, or as given (or formed from Fe3+/ΣFe) for the fugacity; the
  // oxygen fugacity (bar) as log10 and against the model's two buffers; the melt structure in
  // moles per mole of melt, after the hydroxyl correction; the equilibrium constants of the iron
  // redox relation, as K.
#define MELTREDOX_RESULT_FIELD(member, ...) double member = unset;
  MELTREDOX_RESULT_NUMBERS(MELTREDOX_RESULT_FIELD)
#undef MELTREDOX_RESULT_FIELD
};

}  // namespace v1
}  // namespace meltredox
