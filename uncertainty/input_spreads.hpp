#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "meltredox/columns.hpp"
#include "meltredox/quantity_table.hpp"

namespace meltredox::uncertainty {

// The input quantities that can carry an analytical uncertainty: the library's inputs, each
// numbered by its random stream (<meltredox/quantities.h>), which is part of what a seed means.
enum class Input : std::uint8_t {
#define MELTREDOX_INPUT_STREAM(member, quantity, code, stream, ...) quantity = stream,
  MELTREDOX_INPUTS(MELTREDOX_INPUT_STREAM)
#undef MELTREDOX_INPUT_STREAM
};

// Every input, in stream order.
inline constexpr std::array<Input, input_count> all_inputs = [] {
  std::array<Input, input_count> inputs{};
  for (std::size_t i = 0; i < input_count; ++i) {
    inputs[i] = static_cast<Input>(i);
  }
  return inputs;
}();

// The library's description of an input: its column, names and unit.
constexpr const InputQuantity& quantity_of(Input input) {
  return *input_of_stream(static_cast<unsigned>(input));
}

// The member of the library's input columns that holds an input, so that a table of columns by
// input can be handed over in a loop: `in.*input_column(q) = column`.
constexpr const double* InputColumns::*input_column(Input input) {
  return quantity_of(input).column;
}

// "SiO2", ..., "H2O", "FeOT", "Fe2O3", "FeO", "Fe3_FeT", "T_K", "P_kbar", "offset": the names of
// the inputs in the raw draws of a row (their units are those of the library's input columns).
constexpr std::string_view input_name(Input input) {
  return quantity_of(input).label;
}

// The input of the library's problems' quantity; none has Quantity::none.
constexpr Input input_of(Quantity quantity) {
  return static_cast<Input>(input_quantity(quantity)->stream);
}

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
