#include "composition/mole_fractions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "composition/oxide_table.hpp"
#include "tests/composition/rounds_to.hpp"

namespace meltredox::composition {
namespace {

using test::RoundsTo;

OxideVector weights(std::initializer_list<std::pair<Oxide, double>> entries) {
  OxideVector w;
  for (const auto& [oxide, value] : entries) {
    w[oxide] = value;
  }
  return w;
}

// A basalt with every oxide present, so that every position and every molar mass counts.
OxideVector basalt() {
  return weights({{Oxide::H2O, 1.0},
                  {Oxide::SiO2, 50.0},
                  {Oxide::TiO2, 1.5},
                  {Oxide::Al2O3, 15.0},
                  {Oxide::Fe2O3, 1.6},
                  {Oxide::FeO, 8.4},
                  {Oxide::MnO, 0.2},
                  {Oxide::MgO, 8.0},
                  {Oxide::CaO, 11.0},
                  {Oxide::Na2O, 2.5},
                  {Oxide::K2O, 0.5},
                  {Oxide::P2O5, 0.2}});
}

TEST(WtMol, PureSilicaIsExactlyOneAtTheSilicaPosition) {
  const OxideVector x = mole_fractions(weights({{Oxide::SiO2, 100.0}}));
  for (std::size_t i = 0; i < oxide_count; ++i) {
    EXPECT_EQ(x[i], i == static_cast<std::size_t>(Oxide::SiO2) ? 1.0 : 0.0) << "position " << i;
  }
}

// The two-oxide mixtures reduce to a quotient that can be written out: zeros add nothing.
TEST(WtMol, BinaryMixturesDivideByTheCalibratedMolarMasses) {
  const OxideVector silica_magnesia =
      mole_fractions(weights({{Oxide::SiO2, 50.0}, {Oxide::MgO, 50.0}}));
  const double silica = 50.0 / 60.085;
  const double magnesia = 50.0 / 40.304;
  EXPECT_EQ(silica_magnesia[Oxide::SiO2], silica / (silica + magnesia));
  EXPECT_EQ(silica_magnesia[Oxide::MgO], magnesia / (silica + magnesia));
  EXPECT_TRUE(RoundsTo("0.4015", silica_magnesia[Oxide::SiO2]));
  EXPECT_TRUE(RoundsTo("0.5985", silica_magnesia[Oxide::MgO]));

  // Water is divided by exactly 18, not 18.015.
  const OxideVector wet_silica = mole_fractions(weights({{Oxide::H2O, 1.0}, {Oxide::SiO2, 99.0}}));
  EXPECT_EQ(wet_silica[Oxide::H2O], (1.0 / 18.0) / (1.0 / 18.0 + 99.0 / 60.085));
  EXPECT_TRUE(RoundsTo("0.03262", wet_silica[Oxide::H2O]));
}

// One oxide at a time: each position is divided by its own molar mass (a swapped or mistyped
// entry of the table shows here).
TEST(WtMol, EachOxideAgainstSilicaUsesItsOwnMolarMass) {
  const double expected_mass[oxide_count] = {44.01,  18,     60.085, 79.899, 101.96, 159.69, 71.846,
                                             70.937, 40.304, 56.079, 61.979, 94.195, 142};
  for (std::size_t i = 0; i < oxide_count; ++i) {
    if (i == static_cast<std::size_t>(Oxide::SiO2)) {
      continue;
    }
    OxideVector w;
    w[Oxide::SiO2] = 10.0;
    w[i] = 10.0;
    const OxideVector x = mole_fractions(w);
    const double oxide = 10.0 / expected_mass[i];
    const double silica = 10.0 / 60.085;
    const double total = oxide + silica;
    EXPECT_EQ(x[i], oxide / total) << "position " << i;
    EXPECT_EQ(x[Oxide::SiO2], silica / total) << "position " << i;
  }
}

TEST(WtMol, FractionsOfAFullCompositionAddUpToOne) {
  const OxideVector x = mole_fractions(basalt());
  double sum = 0.0;
  for (const double fraction : x.values) {
    EXPECT_GE(fraction, 0.0);
    sum += fraction;
  }
  EXPECT_NEAR(sum, 1.0, 2e-15);  // thirteen roundings
}

// Scaling by a power of 2 changes only exponents, so every quotient is the same double;
// any other factor cancels to rounding.
TEST(WtMol, CommonFactorCancels) {
  const OxideVector reference = mole_fractions(basalt());
  for (const double factor : {0.5, 2.0, 1024.0, 0x1p-40}) {
    OxideVector scaled = basalt();
    for (double& w : scaled.values) {
      w *= factor;
    }
    EXPECT_EQ(mole_fractions(scaled), reference) << "factor " << factor;
  }
  for (const double factor : {0.3, 7.0, 1.0 / 3.0}) {
    OxideVector scaled = basalt();
    for (double& w : scaled.values) {
      w *= factor;
    }
    const OxideVector x = mole_fractions(scaled);
    for (std::size_t i = 0; i < oxide_count; ++i) {
      EXPECT_NEAR(x[i], reference[i], 4e-16) << "factor " << factor << ", position " << i;
    }
  }
}

TEST(WtMol, NegativeEntriesAreConvertedLikeAnyOther) {
  const OxideVector x = mole_fractions(weights({{Oxide::SiO2, 60.085}, {Oxide::MgO, -20.152}}));
  EXPECT_EQ(x[Oxide::SiO2], 2.0);
  EXPECT_EQ(x[Oxide::MgO], -1.0);
}

// A zero total divides by zero: empty positions become 0/0 = NaN, filled ones infinite.
TEST(WtMol, ZeroTotalGivesNonFiniteFractions) {
  const OxideVector empty = mole_fractions(OxideVector{});
  for (std::size_t i = 0; i < oxide_count; ++i) {
    EXPECT_TRUE(std::isnan(empty[i])) << "position " << i;
  }

  const OxideVector cancelling =
      mole_fractions(weights({{Oxide::SiO2, 60.085}, {Oxide::MgO, -40.304}}));
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(cancelling[Oxide::SiO2], infinity);
  EXPECT_EQ(cancelling[Oxide::MgO], -infinity);
  EXPECT_TRUE(std::isnan(cancelling[Oxide::CaO]));
}

}  // namespace
}  // namespace meltredox::composition
