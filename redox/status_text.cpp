/*
 * Turns the codes of a calculation's outcome into text, and tells whether a code is a known one.
 * Names of quantities come from the table behind input_quantity, while the wording of statuses and
 * problems stands here. describe joins the two, putting the quantity's name into those messages
 * that need a subject.
 */
#include <string>
#include <string_view>

#include "meltredox/quantity_table.hpp"
#include "meltredox/status.hpp"

namespace meltredox {
inline namespace v1 {

// The switch has no default, so a compiler can warn when a new status lacks a case. The text after
// it serves values outside the enumeration.
std::string_view to_string(Status status) {
  switch (status) {
    case Status::not_computed:
      return "not_computed";
    case Status::converged:
      return "converged";
    case Status::step_limit:
      return "step_limit";
    case Status::vanishing_derivative:
      return "vanishing_derivative";
    case Status::not_finite:
      return "not_finite";
    case Status::invalid_input:
      return "invalid_input";
  }
  return "unknown";
}

std::string_view to_string(Quantity quantity) {
  const InputQuantity* input = input_quantity(quantity);
  // A quantity that the table lookup does not find gives an empty view, which describe relies on.
  return input != nullptr ? input->name : std::string_view{};
}

bool is_known(Quantity quantity) {
  // `none` is accepted separately because it is a valid code that names no input.
  return quantity == Quantity::none || input_quantity(quantity) != nullptr;
}

bool is_known(ProblemKind kind) {
  // Compares against the list problem_kinds, so a new kind has to be added there as well as to
  // describe.
  for (const ProblemKind known : problem_kinds) {
    if (kind == known) {
      return true;
    }
  }
  return false;
}

std::string describe(const Problem& problem) {
  const std::string name(to_string(problem.quantity));
  // A problem tied to no named quantity still reads as a sentence, such as "the input is not
  // given". The subject is used for not_finite, negative and missing; the other messages are fixed
  // and ignore the quantity.
  const std::string subject = name.empty() ? "the input" : name;
  switch (problem.kind) {
    case ProblemKind::none:
      return "";
    case ProblemKind::not_finite:
      return subject + " is not a finite number";
    case ProblemKind::negative:
      return subject + " is negative";
    case ProblemKind::temperature_not_positive:
      return "the temperature must be above 0 K";
    case ProblemKind::pressure_below_minimum:
      return "a pressure above 0 and below 0.001 kbar is refused";
    case ProblemKind::empty_composition:
      return "the composition is empty: every oxide and the water are 0";
    case ProblemKind::offset_out_of_range:
      return "the offset is more than 15 log units from the buffer";
    case ProblemKind::fraction_out_of_range:
      return "Fe3+/ΣFe must lie above 0 and below 1: a molar fraction, not a percentage (36 % is "
             "0.36)";
    case ProblemKind::zero_ferric_iron:
      return "Fe2O3 is zero: the oxygen fugacity needs Fe2O3 and FeO";
    case ProblemKind::zero_ferrous_iron:
      return "FeO is zero: the oxygen fugacity needs Fe2O3 and FeO";
    case ProblemKind::needs_total_iron:
      return "the iron split at an imposed oxygen fugacity takes its iron from FeOT, not from "
             "Fe2O3 and FeO";
    case ProblemKind::needs_iron_state:
      return "nothing to compute: give an offset (with FeOT), or Fe2O3 and FeO, or FeOT and "
             "Fe3+/ΣFe";
    case ProblemKind::no_iron:
      return "FeOT is zero: the oxygen fugacity needs iron";
    case ProblemKind::missing:
      return subject + " is not given";
    case ProblemKind::result_not_finite:
      return "the model's result is not finite for this melt";
    case ProblemKind::unknown_buffer:
      return "the offset's buffer is neither NNO nor FMQ";
  }
  // Reached by a kind outside the enumeration, which gives the same empty text as `none`; is_known
  // tells the two apart.
  return "";
}

}  // namespace v1
}  // namespace meltredox
