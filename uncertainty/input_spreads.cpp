#include "uncertainty/input_spreads.hpp"

#include "redox/column_members.hpp"

namespace meltredox::uncertainty {

// The streams are numbered in the order of the library's input columns.
static_assert(redox::input_members.size() == input_count);
static_assert(redox::input_members[static_cast<std::size_t>(Input::feot)].member ==
              &InputColumns::feot_wt);
static_assert(redox::input_members[static_cast<std::size_t>(Input::temperature)].member ==
              &InputColumns::temperature_k);
static_assert(redox::input_members[static_cast<std::size_t>(Input::offset)].member ==
              &InputColumns::offset);

const double* InputColumns::*input_column(Input input) {
  return redox::input_members[static_cast<std::size_t>(input)].member;
}

std::string_view input_name(Input input) {
  static constexpr std::array<std::string_view, input_count> names = {
      "SiO2", "TiO2", "Al2O3", "MnO", "MgO",     "CaO", "Na2O",   "K2O",   "P2O5",
      "H2O",  "FeOT", "Fe2O3", "FeO", "Fe3_FeT", "T_K", "P_kbar", "offset"};
  return names[static_cast<std::size_t>(input)];
}

std::string describe(Input input, SpreadProblem problem) {
  const std::string of = "the uncertainty of " + std::string(input_name(input));
  switch (problem) {
    case SpreadProblem::none:
      break;
    case SpreadProblem::negative:
      return of + " is negative";
    case SpreadProblem::not_finite:
      return of + " is not finite";
    case SpreadProblem::both_given:
      return of + " is given both as an absolute and as a relative one: keep one";
  }
  return {};
}

}  // namespace meltredox::uncertainty
