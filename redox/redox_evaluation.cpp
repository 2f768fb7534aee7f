/*
 * Evaluates the melt structure and the equilibrium constants that the iron redox relation needs.
 * Oxide weights become mole fractions, from which the polymerisation solve yields the oxygen
 * species; the hydroxyl then corrects these, and the totals follow. The constants depend on
 * temperature and pressure alone and meet the structure only in the final denominator. The steps
 * build on each other, so their order is fixed.
 */
#include "redox/redox_evaluation.hpp"

#include <cmath>

#include "composition/mole_fractions.hpp"
#include "model/equilibrium_constants.hpp"
#include "model/hydroxyl.hpp"
#include "model/polymerisation.hpp"
#include "model/structure.hpp"

namespace meltredox::redox {

namespace {

// Cations per formula unit, summed left to right in this order; CO2 does not count.
double cation_sum(const composition::OxideVector& x) {
  // The factor 2 marks oxides with two cations per formula: a mole fraction of 0.1 Al2O3 adds 0.2,
  // the same of FeO adds 0.1.
  return 2.0 * x[composition::Oxide::H2O] + x[composition::Oxide::SiO2] +
         x[composition::Oxide::TiO2] + 2.0 * x[composition::Oxide::Al2O3] +
         2.0 * x[composition::Oxide::Fe2O3] + x[composition::Oxide::FeO] +
         x[composition::Oxide::MnO] + x[composition::Oxide::MgO] + x[composition::Oxide::CaO] +
         2.0 * x[composition::Oxide::Na2O] + 2.0 * x[composition::Oxide::K2O] +
         2.0 * x[composition::Oxide::P2O5];
}

}  // namespace

RedoxEvaluation redox_evaluation(const composition::OxideVector& oxide_wt, double temperature_k,
                                 double pressure_kbar) {
  RedoxEvaluation e;
  e.oxide_mole = mole_fractions(oxide_wt);
  e.gross_cation_total = cation_sum(e.oxide_mole);

  const model::Polymerisation polymerisation = model::polymerisation_equilibrium(e.oxide_mole);
  e.k_pol = polymerisation.k_pol;
  // The solver's outcome is kept, not acted on: the evaluation runs on even if the solve did not
  // converge.
  e.newton = polymerisation.newton;
  e.species_before_hydroxyl = polymerisation.species;

  // The hydroxyl sees the uncorrected species and the gross cation total; everything after it
  // sees the corrected species and the net total.
  e.hydroxyl =
      model::hydroxyl_from_water(e.gross_cation_total, e.species_before_hydroxyl, e.oxide_mole);
  e.species =
      model::hydroxyl_corrected_species(e.oxide_mole, e.hydroxyl, e.species_before_hydroxyl);
  e.structural_term = model::network_structural_term(e.oxide_mole, e.species);

  // Summed in this order on purpose to keep: regrouping floating-point terms can change the last
  // digits.
  e.anion_total = (e.structural_term + e.species.o_free) + e.hydroxyl;
  e.cation_total = e.gross_cation_total - e.hydroxyl;
  e.free_oxygen_fraction = e.species.o_free / e.anion_total;

  e.k18 = model::equilibrium_constant_k18(temperature_k, pressure_kbar);
  e.k19 = model::equilibrium_constant_k19(temperature_k, pressure_kbar);
  e.k20 = model::equilibrium_constant_k20(temperature_k, pressure_kbar);
  e.k21 = model::equilibrium_constant_k21(temperature_k, pressure_kbar);

  // With f the free oxygen fraction, A the anion total and Z the net cation total, D = sqrt(K19)
  // f^2 A + sqrt(K20) Z; `a` is the second term and `b` is f^2.
  const double a = std::sqrt(e.k20) * e.cation_total;
  const double b = e.free_oxygen_fraction * e.free_oxygen_fraction;
  e.redox_denominator = (std::sqrt(e.k19) * b) * e.anion_total + a;
  return e;
}

}  // namespace meltredox::redox
