#pragma once

#include "composition/oxide_vector.hpp"
#include "model/oxygen_species.hpp"
#include "solvers/newton.hpp"

namespace meltredox::redox {

// Everything the melt structure and the equilibrium constants contribute to the iron redox
// relation  Fe2+/Fe3+ = sqrt(f) K21 Z / (K18 fO2^(1/4) D).  None of it depends on fO2.
struct RedoxEvaluation {
  composition::OxideVector oxide_mole;  // mole fractions
  double k_pol;                         // polymerisation constant
  model::OxygenSpecies species_before_hydroxyl;
  model::OxygenSpecies species;  // after the hydroxyl correction
  double hydroxyl;
  double structural_term;
  double gross_cation_total;  // cation total before the hydroxyl is taken off
  double cation_total;        // Z, net of hydroxyl
  double anion_total;
  double free_oxygen_fraction;  // f = O2- / anion total
  double k18;
  double k19;
  double k20;
  double k21;
  double redox_denominator;      // D
  solvers::NewtonResult newton;  // how the polymerisation solve ended
};

RedoxEvaluation redox_evaluation(const composition::OxideVector& oxide_wt, double temperature_k,
                                 double pressure_kbar);

}  // namespace meltredox::redox
