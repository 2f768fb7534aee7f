#include "uncertainty/input_spreads.hpp"

namespace meltredox::uncertainty {

// The member of the input columns that holds each input.
const double* InputColumns::*input_column(Input input) {
  switch (input) {
    case Input::sio2:
      return &InputColumns::sio2_wt;
    case Input::tio2:
      return &InputColumns::tio2_wt;
    case Input::al2o3:
      return &InputColumns::al2o3_wt;
    case Input::mno:
      return &InputColumns::mno_wt;
    case Input::mgo:
      return &InputColumns::mgo_wt;
    case Input::cao:
      return &InputColumns::cao_wt;
    case Input::na2o:
      return &InputColumns::na2o_wt;
    case Input::k2o:
      return &InputColumns::k2o_wt;
    case Input::p2o5:
      return &InputColumns::p2o5_wt;
    case Input::h2o:
      return &InputColumns::h2o_wt;
    case Input::feot:
      return &InputColumns::feot_wt;
    case Input::fe2o3:
      return &InputColumns::fe2o3_wt;
    case Input::feo:
      return &InputColumns::feo_wt;
    case Input::fe3_fet:
      return &InputColumns::fe3_fet;
    case Input::temperature:
      return &InputColumns::temperature_k;
    case Input::pressure:
      return &InputColumns::pressure_kbar;
    case Input::offset:
      break;
  }
  return &InputColumns::offset;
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
