#include "model/polymerisation.hpp"

#include <cmath>

#include "model/single.hpp"

namespace meltredox::model {

// Cations per formula unit (2 for H2O, Na2O, K2O, Al2O3, Fe2O3, P2O5) times the oxide's
// basicity weight; ferrous iron and titanium modify the network, ferric iron forms it.
double modifier_sum(const composition::OxideVector& x) {
  double sum = single(1.354f) * x[composition::Oxide::FeO];
  sum = sum + 2.0 * x[composition::Oxide::H2O] * 2.5;
  sum = sum + single(1.69f) * x[composition::Oxide::MnO];
  sum = sum + single(1.28f) * x[composition::Oxide::MgO];
  sum = sum + 1.0 * x[composition::Oxide::CaO];
  sum = sum + 2.0 * x[composition::Oxide::Na2O] * single(0.87f);
  sum = sum + 2.0 * x[composition::Oxide::K2O] * single(0.71f);
  sum = sum + single(1.54f) * x[composition::Oxide::TiO2];
  return sum;
}

double former_sum(const composition::OxideVector& x) {
  double sum = 2.0 * x[composition::Oxide::Al2O3] * single(1.67f);
  sum = sum + single(2.09f) * x[composition::Oxide::SiO2];
  sum = sum + 2.0 * x[composition::Oxide::Fe2O3] * single(2.09f);
  sum = sum + 2.0 * x[composition::Oxide::P2O5] * 2.5;
  return sum;
}

// More basic melts (larger modifier sum) get a larger constant, that is more free oxygen.
double polymerisation_constant(const composition::OxideVector& mole_fraction) {
  return std::exp((modifier_sum(mole_fraction) - former_sum(mole_fraction)) * single(4.662f) -
                  single(1.1445f));
}

void toop_samis_residual(const composition::OxideVector& mole_fraction, double x, double k_pol,
                         double& value, double& derivative) {
  const double n = mole_fraction[composition::Oxide::SiO2];
  value = ((x * x) * (4.0 * k_pol - 1.0) + (2.0 * n + 2.0) * x) + (8.0 * n) * (n - 1.0);
  derivative = ((4.0 * k_pol - 1.0) * 2.0) * x + (2.0 * n + 2.0);
}

Polymerisation polymerisation_equilibrium(const composition::OxideVector& mole_fraction) {
  const double k_pol = polymerisation_constant(mole_fraction);
  // From O- = 1 the iteration reaches the one root at which all three species are
  // non-negative, monotonically after its first step.
  const solvers::NewtonResult newton = solvers::newton_solve(
      [&](double x, double& value, double& derivative) {
        toop_samis_residual(mole_fraction, x, k_pol, value, derivative);
      },
      1.0);
  return {k_pol, species_from_non_bridging(mole_fraction[composition::Oxide::SiO2], newton.root),
          newton};
}

}  // namespace meltredox::model
