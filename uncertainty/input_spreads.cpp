/*
 * Puts a refused uncertainty into words, naming the input by its label from the quantity table.
 */
#include "uncertainty/input_spreads.hpp"

namespace meltredox::uncertainty {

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
  // SpreadProblem::none ends here: no problem gives an empty string.
  return {};
}

}  // namespace meltredox::uncertainty
