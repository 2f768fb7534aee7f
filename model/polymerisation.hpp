#pragma once

#include "composition/oxide_vector.hpp"
#include "model/oxygen_species.hpp"
#include "solvers/newton.hpp"

namespace meltredox::model {

// Weighted sums of network-modifying and network-forming cations that set the polymerisation
// constant k_pol = O0 O2- / (O-)^2 of the Toop-Samis equilibrium 2 O- = O0 + O2-.
double modifier_sum(const composition::OxideVector& mole_fraction);
double former_sum(const composition::OxideVector& mole_fraction);
double polymerisation_constant(const composition::OxideVector& mole_fraction);

// The Toop-Samis equation in O- (after the two balances replace O0 and O2-) and its derivative.
// (Historically F_O_V.)
void toop_samis_residual(const composition::OxideVector& mole_fraction, double x, double k_pol,
                         double& value, double& derivative);

struct Polymerisation {
  double k_pol;
  OxygenSpecies species;
  solvers::NewtonResult newton;  // how the solution for O- ended
};

// Solves the polymerisation equilibrium for O- by Newton's method from O- = 1. (Historically
// CAL_OXYGEN.)
Polymerisation polymerisation_equilibrium(const composition::OxideVector& mole_fraction);

}  // namespace meltredox::model
