/*
 * Checks how a melt's oxygen is divided into bridging O0, non-bridging O- and free O2-, from the
 * cation sums and k_pol to the finished species. Some tests run newton_solve on
 * toop_samis_residual themselves, with a lambda that records the estimates, to follow the
 * iteration; others call polymerisation_equilibrium and examine its result. With x = O- and n =
 * X(SiO2) the equation solved is (4K - 1)x^2 + (2 + 2n)x - 8n(1 - n) = 0, started from x = 1. O0
 * and O2- then follow from the two oxygen balances.
 */
#include "model/polymerisation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/composition/rounds_to.hpp"
#include "tests/model/worked_example_melt.hpp"

namespace meltredox::model {
namespace {

using test::RoundsTo;
using test::worked_example_mole_fractions;

// The other entries stay at zero, so the vector need not sum to 1. That is enough where k_pol is
// supplied by the caller, because the residual then depends on the composition through SiO2 alone.
composition::OxideVector silica_only(double silica_fraction) {
  composition::OxideVector x;
  x[composition::Oxide::SiO2] = silica_fraction;
  return x;
}

// Mole fractions of melts from rhyolite to picrite, dry and wet.
std::vector<composition::OxideVector> melt_table() {
  std::vector<composition::OxideVector> melts;
  // Arguments are weight percents in the order of the parameters; TiO2, MnO and P2O5 are the same
  // in every melt. The rows need not total 100 (the wet rhyolite comes to 103.05), since mole
  // fractions are relative to the total number of moles.
  auto add = [&](double h2o, double sio2, double al2o3, double fe2o3, double feo, double mgo,
                 double cao, double na2o, double k2o) {
    composition::OxideVector w;
    w[composition::Oxide::H2O] = h2o;
    w[composition::Oxide::SiO2] = sio2;
    w[composition::Oxide::TiO2] = 0.8;
    w[composition::Oxide::Al2O3] = al2o3;
    w[composition::Oxide::Fe2O3] = fe2o3;
    w[composition::Oxide::FeO] = feo;
    w[composition::Oxide::MnO] = 0.15;
    w[composition::Oxide::MgO] = mgo;
    w[composition::Oxide::CaO] = cao;
    w[composition::Oxide::Na2O] = na2o;
    w[composition::Oxide::K2O] = k2o;
    w[composition::Oxide::P2O5] = 0.1;
    melts.push_back(mole_fractions(w));
  };
  add(0.0, 76.0, 12.5, 0.4, 0.8, 0.1, 0.6, 3.8, 4.9);    // dry rhyolite
  add(6.0, 72.0, 13.0, 0.5, 1.0, 0.3, 1.2, 3.5, 4.5);    // wet rhyolite
  add(3.0, 60.0, 17.0, 2.0, 4.0, 3.0, 6.0, 3.8, 1.5);    // andesite
  add(0.0, 49.0, 14.0, 1.5, 9.5, 9.0, 11.5, 2.3, 0.3);   // dry basalt
  add(1.5, 45.0, 9.0, 1.0, 11.0, 24.0, 7.0, 1.0, 0.2);   // picrite
  add(2.0, 42.0, 12.0, 3.0, 9.0, 10.0, 13.0, 5.5, 3.5);  // basanite
  return melts;
}

TEST(Polymerisation, WorkedExampleSumsAndConstant) {
  const composition::OxideVector x = worked_example_mole_fractions();
  EXPECT_TRUE(RoundsTo("0.5082473", x[composition::Oxide::SiO2]));
  EXPECT_TRUE(RoundsTo("0.6277742", modifier_sum(x)));
  EXPECT_TRUE(RoundsTo("1.366647", former_sum(x)));
  EXPECT_TRUE(RoundsTo("0.01016175", polymerisation_constant(x)));
}

// The Newton estimates from O- = 1, and why a fourth step is taken: after the third the
// residual is already about 1.5e-11 but the step is still about 3.9e-6.
TEST(Polymerisation, WorkedExampleNewtonEstimates) {
  const composition::OxideVector x = worked_example_mole_fractions();
  const double k_pol = polymerisation_constant(x);
  std::vector<double> points;
  std::vector<double> residuals;
  const solvers::NewtonResult result = solvers::newton_solve(
      [&](double o, double& value, double& derivative) {
        // The residual is evaluated before recording, so that points[i] and residuals[i] belong to
        // the same estimate.
        toop_samis_residual(x, o, k_pol, value, derivative);
        points.push_back(o);
        residuals.push_back(value);
      },
      1.0);
  // The solver evaluates once at the start and once after each step, so four steps leave five
  // points. The indexing below relies on this count.
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[0], 1.0);
  EXPECT_TRUE(RoundsTo("0.9474528", points[1]));
  EXPECT_TRUE(RoundsTo("0.9496629", points[2]));
  EXPECT_TRUE(RoundsTo("0.9496668", points[3]));
  EXPECT_TRUE(RoundsTo("0.9496668", points[4]));
  EXPECT_TRUE(RoundsTo("1.5e-11", std::fabs(residuals[3])));
  // This third step is far above the tolerance of 1e-8 although the residual is already below it;
  // both must be below before the iteration stops.
  EXPECT_TRUE(RoundsTo("3.9e-6", points[3] - points[2]));
  EXPECT_EQ(result.outcome, solvers::NewtonOutcome::converged);
  EXPECT_EQ(result.steps, 4);
  EXPECT_EQ(result.root, points[4]);
  // Exact equality requires the library to run the same iteration, from the same start of 1, as
  // the one recorded here.
  EXPECT_EQ(polymerisation_equilibrium(x).species.o_non_bridging, result.root);
}

TEST(Polymerisation, WorkedExampleSpecies) {
  const composition::OxideVector x = worked_example_mole_fractions();
  const OxygenSpecies s = polymerisation_equilibrium(x).species;
  EXPECT_TRUE(RoundsTo("0.5416611", s.o_bridging));
  EXPECT_TRUE(RoundsTo("0.9496668", s.o_non_bridging));
  EXPECT_TRUE(RoundsTo("0.01691934", s.o_free));
  // The total is 1 + X(SiO2), here 1 + 0.5082473: a melt unit brings two oxygens per SiO2 and one
  // for each remaining oxide unit in this balance.
  EXPECT_TRUE(RoundsTo("1.508247", s.o_bridging + s.o_non_bridging + s.o_free));
}

// The species lie on both Toop-Samis balances and satisfy the polymerisation equilibrium
// k_pol = O0 O2- / (O-)^2 to the solver's tolerance.
TEST(Polymerisation, SpeciesObeyBalancesAndEquilibrium) {
  for (const composition::OxideVector& x : melt_table()) {
    const double n = x[composition::Oxide::SiO2];
    SCOPED_TRACE(n);
    const Polymerisation p = polymerisation_equilibrium(x);
    const OxygenSpecies& s = p.species;
    EXPECT_EQ(p.newton.outcome, solvers::NewtonOutcome::converged);
    EXPECT_NEAR(s.o_non_bridging + 2.0 * s.o_bridging, 4.0 * n, 1e-15);
    EXPECT_NEAR(s.o_non_bridging + 2.0 * s.o_free, 2.0 * (1.0 - n), 1e-15);
    // Half the sum of the two balances above: (4n + 2 - 2n)/2 = 1 + n.
    EXPECT_NEAR(s.o_bridging + s.o_non_bridging + s.o_free, 1.0 + n, 1e-15);
    EXPECT_GT(s.o_bridging, 0.0);
    EXPECT_GT(s.o_non_bridging, 0.0);
    EXPECT_GT(s.o_free, 0.0);
    const double k = s.o_bridging * s.o_free / (s.o_non_bridging * s.o_non_bridging);
    // The balances hold to rounding, but the equilibrium only as closely as the iteration has
    // found O-, so its tolerance is relative and much wider.
    EXPECT_NEAR(k / p.k_pol, 1.0, 1e-6);
  }
}

// From O- = 1 the iteration takes the one root where all species are non-negative, whichever
// way the parabola opens, and approaches it monotonically after its first step.
TEST(Polymerisation, NewtonTakesThePhysicalRootMonotonically) {
  for (const double n : {0.05, 0.3, 0.5082473, 0.7, 0.95}) {
    // The values lie on both sides of 0.25, where the factor 4K - 1 of the square term changes
    // sign: 0.2 gives -0.2 and 0.3 gives +0.2.
    for (const double k_pol : {1e-4, 0.01, 0.2, 0.25, 0.3, 2.0, 50.0}) {
      SCOPED_TRACE(testing::Message() << "X(SiO2) " << n << ", k_pol " << k_pol);
      const composition::OxideVector x = silica_only(n);
      std::vector<double> points;
      const solvers::NewtonResult result = solvers::newton_solve(
          [&](double o, double& value, double& derivative) {
            points.push_back(o);
            toop_samis_residual(x, o, k_pol, value, derivative);
          },
          1.0);
      EXPECT_EQ(result.outcome, solvers::NewtonOutcome::converged);
      EXPECT_GT(result.root, 0.0);
      // Above 4n the bridging oxygen would be negative, above 2(1 - n) the free oxygen. For n =
      // 0.05 the first limit, 0.2, decides; for n = 0.95 the second, 0.1.
      EXPECT_LE(result.root, std::min(4.0 * n, 2.0 * (1.0 - n)) + 1e-12);
      // The first step may overshoot the root, so the direction is taken from the second. Later
      // steps must have the same sign or be zero, which makes each product non-negative.
      const double direction = points[2] - points[1];
      for (std::size_t i = 2; i + 1 < points.size(); ++i) {
        EXPECT_GE((points[i + 1] - points[i]) * direction, 0.0) << "estimate " << i;
      }
      // The square term vanishes exactly, leaving x = 4n(1 - n)/(1 + n), about 0.646 for n = 0.3.
      // A second step is still counted, because the first is too long to pass the step tolerance.
      if (k_pol == 0.25) {  // linear: the first step lands on the root
        EXPECT_EQ(result.steps, 2);
        EXPECT_NEAR(points[1], result.root, 1e-15);
      }
    }
  }
}

TEST(Polymerisation, FirstDerivativeIsEightKPlusTwoSilica) {
  const composition::OxideVector x = worked_example_mole_fractions();
  const double k_pol = polymerisation_constant(x);
  double value = 0.0;
  double derivative = 0.0;
  toop_samis_residual(x, 1.0, k_pol, value, derivative);
  // At x = 1 the derivative 2(4K - 1)x + 2 + 2n loses its constants and becomes 8K + 2n, about
  // 1.0978 for this melt.
  EXPECT_NEAR(derivative, 8.0 * k_pol + 2.0 * x[composition::Oxide::SiO2], 1e-15);
}

// The polymerisation reads no CO2: the same melt with a CO2 entry gives identical bits.
TEST(Polymerisation, CarbonDioxideHasNoInfluence) {
  composition::OxideVector with_co2 = worked_example_mole_fractions();
  // The entry is added without rescaling the others. Renormalising would change every mole
  // fraction and with it the species, so identical bits could not be expected.
  with_co2[composition::Oxide::CO2] = 0.25;
  const Polymerisation plain = polymerisation_equilibrium(worked_example_mole_fractions());
  const Polymerisation carbonated = polymerisation_equilibrium(with_co2);
  EXPECT_EQ(carbonated.k_pol, plain.k_pol);
  EXPECT_EQ(carbonated.species.o_bridging, plain.species.o_bridging);
  EXPECT_EQ(carbonated.species.o_non_bridging, plain.species.o_non_bridging);
  EXPECT_EQ(carbonated.species.o_free, plain.species.o_free);
}

// Each cation weight on its own: one oxide at mole fraction 0.1, the others absent.
TEST(Polymerisation, CationWeightsOfTheSums) {
  struct Weight {
    composition::Oxide oxide;
    double modifier;
    double former;
  };
  // A factor 2 stands for two cations per formula unit: H2O counts 2 * 2.5 = 5, so 0.1 of it adds
  // 0.5 to the modifiers. The zeros are checked too, so an oxide counted in the wrong sum fails.
  for (const Weight& w :
       {Weight{composition::Oxide::H2O, 2 * 2.5, 0}, Weight{composition::Oxide::FeO, 1.354, 0},
        Weight{composition::Oxide::MnO, 1.69, 0}, Weight{composition::Oxide::MgO, 1.28, 0},
        Weight{composition::Oxide::CaO, 1.0, 0}, Weight{composition::Oxide::Na2O, 2 * 0.87, 0},
        Weight{composition::Oxide::K2O, 2 * 0.71, 0}, Weight{composition::Oxide::TiO2, 1.54, 0},
        Weight{composition::Oxide::Al2O3, 0, 2 * 1.67}, Weight{composition::Oxide::SiO2, 0, 2.09},
        Weight{composition::Oxide::Fe2O3, 0, 2 * 2.09},
        Weight{composition::Oxide::P2O5, 0, 2 * 2.5}, Weight{composition::Oxide::CO2, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(w.oxide));
    composition::OxideVector x;
    x[w.oxide] = 0.1;
    EXPECT_NEAR(modifier_sum(x), 0.1 * w.modifier, 1e-7);
    EXPECT_NEAR(former_sum(x), 0.1 * w.former, 1e-7);
  }
}

// Without silica the equation is (4K - 1) x^2 + 2x = 0 and the iteration goes to x = 0; with
// silica alone it also goes to 0, leaving all oxygen bridging.
TEST(Polymerisation, SilicaFreeAndPureSilicaMelts) {
  composition::OxideVector periclase;
  periclase[composition::Oxide::MgO] = 1.0;
  // With n = 0 the balances leave no bridging oxygen once O- reaches 0, and all the oxygen is
  // free: 2(1 - 0)/2 = 1.
  const OxygenSpecies free = polymerisation_equilibrium(periclase).species;
  EXPECT_NEAR(free.o_non_bridging, 0.0, 1e-8);
  EXPECT_NEAR(free.o_bridging, 0.0, 1e-8);
  EXPECT_NEAR(free.o_free, 1.0, 1e-8);

  const Polymerisation silica = polymerisation_equilibrium(silica_only(1.0));
  EXPECT_EQ(silica.newton.outcome, solvers::NewtonOutcome::converged);
  // Closeness to 0 is tested rather than the sign, since the iteration can end slightly to either
  // side. O0 is then 4/2 = 2.
  EXPECT_NEAR(silica.species.o_non_bridging, 0.0, 1e-8);
  EXPECT_NEAR(silica.species.o_bridging, 2.0, 1e-8);
  EXPECT_NEAR(silica.species.o_free, 0.0, 1e-8);
}

TEST(Polymerisation, NanCompositionGivesNanSpeciesAfterOneStep) {
  // An empty vector has no moles to divide by, so its fractions are NaN. The NaN passes through
  // k_pol into the residual and fails the solver's comparisons for continuing, which ends the
  // iteration after one step instead of at the limit of 60.
  const Polymerisation p = polymerisation_equilibrium(mole_fractions(composition::OxideVector{}));
  EXPECT_TRUE(std::isnan(p.k_pol));
  EXPECT_TRUE(std::isnan(p.species.o_bridging));
  EXPECT_TRUE(std::isnan(p.species.o_non_bridging));
  EXPECT_TRUE(std::isnan(p.species.o_free));
  EXPECT_EQ(p.newton.steps, 1);
}

}  // namespace
}  // namespace meltredox::model
