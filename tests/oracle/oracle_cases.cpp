// Runs the library on melts read from standard input and prints every quantity it computes as
// hexadecimal floats, so that an independent implementation can be compared with it bit for bit.
//
// Input, one case a line: the calculation (1 = iron split from NNO, 2 = iron split from FMQ,
// 3 = fugacity from the iron split), then the 17 fields of MeltInput in declaration order, in any
// notation strtod reads (hexadecimal floats, nan, inf included).
// Output, one line per case: `name=value` pairs separated by blanks, values printed with %a.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/record_calculations.hpp"
#include "model/polymerisation.hpp"
#include "redox/oxide_weights.hpp"
#include "redox/redox_state.hpp"

namespace {

using meltredox::console::MeltInput;
using meltredox::model::OxygenSpecies;
using meltredox::redox::RedoxState;
using meltredox::solvers::NewtonOutcome;

constexpr const char* oxide_names[] = {"CO2", "H2O", "SiO2", "TiO2", "Al2O3", "Fe2O3", "FeO",
                                       "MnO", "MgO", "CaO",  "Na2O", "K2O",   "P2O5"};

// The console's calculations, with every intermediate quantity of the model.
RedoxState model_iron_split(const MeltInput& melt, meltredox::Buffer buffer) {
  return meltredox::redox::split_iron(
      meltredox::redox::oxide_weights(meltredox::console::melt_of(melt), 0.0, melt.feo_total_wt),
      melt.temperature_k, melt.pressure_kbar, buffer,
      buffer == meltredox::Buffer::NNO ? melt.delta_nno : melt.delta_fmq);
}

RedoxState model_fugacity(const MeltInput& melt) {
  return meltredox::redox::equilibrium_fugacity(
      meltredox::redox::oxide_weights(meltredox::console::melt_of(melt), melt.fe2o3_wt,
                                      melt.feo_wt),
      melt.temperature_k, melt.pressure_kbar);
}

void put(std::string_view name, double value) {
  std::printf(" %.*s=%a", static_cast<int>(name.size()), name.data(), value);
}

void put_species(std::string_view prefix, const OxygenSpecies& s) {
  std::string name(prefix);
  put(name + "o_bridging", s.o_bridging);
  put(name + "o_non_bridging", s.o_non_bridging);
  put(name + "o_free", s.o_free);
}

void print_state(int calculation, const RedoxState& s) {
  const auto& e = s.evaluation;
  std::printf("calculation=%d", calculation);
  for (std::size_t i = 0; i < meltredox::composition::oxide_count; ++i) {
    put(std::string("x_") + oxide_names[i], e.oxide_mole[i]);
  }
  put("modifier_sum", meltredox::model::modifier_sum(e.oxide_mole));
  put("former_sum", meltredox::model::former_sum(e.oxide_mole));
  put("k_pol", e.k_pol);
  put("newton_root", e.newton.root);
  const std::string_view outcome = to_string(e.newton.outcome);
  std::printf(" newton_outcome=%.*s newton_steps=%d", static_cast<int>(outcome.size()),
              outcome.data(), e.newton.steps);
  put_species("initial_", e.species_before_hydroxyl);
  put("hydroxyl", e.hydroxyl);
  put_species("", e.species);
  put("structural_term", e.structural_term);
  put("gross_cation_total", e.gross_cation_total);
  put("cation_total", e.cation_total);
  put("anion_total", e.anion_total);
  put("free_oxygen_fraction", e.free_oxygen_fraction);
  put("k18", e.k18);
  put("k19", e.k19);
  put("k20", e.k20);
  put("k21", e.k21);
  put("redox_denominator", e.redox_denominator);
  put("log_fo2_nno", s.log_fo2_nno);
  put("log_fo2_fmq", s.log_fo2_fmq);
  put("log_fo2", s.log_fo2);
  put("ferrous_ferric_ratio", s.ferrous_ferric_ratio);
  put("ferric_fraction", s.ferric_fraction);
  put("fe2o3_wt", s.fe2o3_wt);
  put("feo_wt", s.feo_wt);
  put("delta_nno", s.delta_nno);
  put("delta_fmq", s.delta_fmq);
  std::printf("\n");
}

bool read_melt(std::istringstream& line, MeltInput& m) {
  double* const fields[] = {
      &m.pressure_kbar, &m.temperature_k, &m.h2o_total_wt, &m.sio2_wt,   &m.tio2_wt,  &m.al2o3_wt,
      &m.feo_total_wt,  &m.fe2o3_wt,      &m.feo_wt,       &m.mno_wt,    &m.mgo_wt,   &m.cao_wt,
      &m.na2o_wt,       &m.k2o_wt,        &m.p2o5_wt,      &m.delta_nno, &m.delta_fmq};
  for (double* field : fields) {
    std::string token;
    if (!(line >> token)) {
      return false;
    }
    char* end = nullptr;
    *field = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0') {
      return false;
    }
  }
  return true;
}

}  // namespace

int main() {
  std::string text;
  int line_number = 0;
  while (std::getline(std::cin, text)) {
    ++line_number;
    std::istringstream line(text);
    int calculation = 0;
    MeltInput melt;
    if (!(line >> calculation) || calculation < 1 || calculation > 3 || !read_melt(line, melt)) {
      std::fprintf(stderr, "line %d: expected a calculation 1-3 and 17 numbers\n", line_number);
      return 2;
    }
    switch (calculation) {
      case 1:
        print_state(calculation, model_iron_split(melt, meltredox::Buffer::NNO));
        break;
      case 2:
        print_state(calculation, model_iron_split(melt, meltredox::Buffer::FMQ));
        break;
      default:
        print_state(calculation, model_fugacity(melt));
        break;
    }
  }
  return 0;
}
