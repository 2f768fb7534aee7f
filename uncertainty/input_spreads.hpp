#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "meltredox/columns.hpp"

namespace meltredox::uncertainty {

// The input quantities that can carry an analytical uncertainty. The order is also the number
// of each one's random stream, so it is part of what a seed means: append, never reorder.
enum class Input : std::uint8_t {
  sio2,
  tio2,
  al2o3,
  mno,
  mgo,
  cao,
  na2o,
  k2o,
  p2o5,
  h2o,
  feot,
  fe2o3,
  feo,
  fe3_fet,
  temperature,
  pressure,
  offset,
};

inline constexpr std::size_t input_count = 17;

// Every input, in stream order.
inline constexpr std::array<Input, input_count> all_inputs = {
    Input::sio2, Input::tio2,    Input::al2o3,       Input::mno,      Input::mgo,   Input::cao,
    Input::na2o, Input::k2o,     Input::p2o5,        Input::h2o,      Input::feot,  Input::fe2o3,
    Input::feo,  Input::fe3_fet, Input::temperature, Input::pressure, Input::offset};

// The member of the library's input columns that holds an input, so that a table of columns by
// input can be handed over in a loop: `in.*input_column(q) = column`.
const double* InputColumns::*input_column(Input input);

// "SiO2", ..., "H2O", "FeOT", "Fe2O3", "FeO", "Fe3_FeT", "T_K", "P_kbar", "offset": the names of
// the inputs in the raw draws of a row (their units are those of the library's input columns).
std::string_view input_name(Input input);

// The standard deviation of one input, as columns of n values parallel to the input columns:
// absolute, in the input's own unit (wt%, K, kbar, log units; Fe3+/ΣFe as a fraction), or
// relative, in percent of the row's value (of its magnitude for the offset). A null pointer is
// a column that is not there; NaN or 0 in a row is no uncertainty in that row.
struct Spread {
  const double* sd = nullptr;
  const double* sd_pct = nullptr;
};

// The uncertainties of every input, indexed by Input.
struct SpreadColumns {
  std::array<Spread, input_count> of{};

  Spread& operator[](Input input) { return of[static_cast<std::size_t>(input)]; }
  const Spread& operator[](Input input) const { return of[static_cast<std::size_t>(input)]; }
};

// Why the uncertainty of an input is refused in a row.
enum class SpreadProblem : std::uint8_t {
  none,
  negative,    // a standard deviation below 0
  not_finite,  // an infinite standard deviation
  both_given,  // an absolute and a relative one, both non-zero: which one is meant?
};

// The problem in words, e.g. "the uncertainty of SiO2 is negative".
std::string describe(Input input, SpreadProblem problem);

}  // namespace meltredox::uncertainty
