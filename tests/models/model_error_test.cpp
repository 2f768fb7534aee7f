/*
 * Checks the tables of model residuals and the way a row draws its error from them. A calibration
 * side and a ΔNNO band select a domain, with wider domains as fallback, and the domain's quantile
 * grid then turns a uniform or normal variate into a residual. The stored tables are checked for
 * the ordering and shape that this selection and interpolation need. Selection and interpolation
 * themselves are checked on a small fixture whose answers can be worked out by hand.
 */
#include "models/model_error.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/models/melts.hpp"

namespace meltredox::models {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A domain whose quantile at probability k/200 is k: its inverse distribution is 200 u.
ModelErrorDomain linear_domain(CalibrationSide side, FugacityBand band) {
  // With quantiles[k] = k and a grid step of 1/200, linear interpolation gives exactly 200 u, so
  // the expected residuals below follow from the probability alone.
  ModelErrorDomain domain{side, band, "fixture", 40, 6, 100.0, 68.0, {}};
  for (std::size_t k = 0; k < model_error_grid_points; ++k) {
    domain.quantiles[k] = static_cast<double>(k);
  }
  return domain;
}

// A model measured inside its calibration at middle ΔNNO and on its inside side as a whole,
// with nothing outside it: every fallback has somewhere to go.
const std::array<ModelErrorDomain, 3> fixture_domains{
    linear_domain(CalibrationSide::inside, FugacityBand::middle),
    linear_domain(CalibrationSide::inside, FugacityBand::any),
    linear_domain(CalibrationSide::any, FugacityBand::any),
};
// Refers to fixture_domains rather than copying it: the fallback test compares the chosen domain's
// address with the array's elements. The array must therefore be defined first and outlive the
// table.
const ModelErrorTable fixture{"Fixture", fixture_domains};

TEST(ModelError, EveryCalibratedModelHasAWellFormedTable) {
  const auto tables = model_error_data().tables;
  // Tables and calibrations are matched by index in the loop, so unequal lengths must end the test
  // here.
  ASSERT_EQ(tables.size(), calibrations().size());
  // Equal or swapped edges would leave no ΔNNO for the middle band.
  EXPECT_LT(model_error_data().reduced_below, model_error_data().oxidised_from);
  for (std::size_t m = 0; m < tables.size(); ++m) {
    const ModelErrorTable& table = tables[m];
    SCOPED_TRACE(std::string(table.model));
    EXPECT_EQ(table.model, calibrations()[m].model);
    ASSERT_FALSE(table.domains.empty());
    // The last domain has to be the one for any side and any band, since it is the final fallback
    // for a row that matches nothing narrower. Its count of experiments also bounds the others.
    const ModelErrorDomain& widest = table.domains.back();
    EXPECT_EQ(widest.side, CalibrationSide::any);
    EXPECT_EQ(widest.band, FugacityBand::any);
    for (const ModelErrorDomain& domain : table.domains) {
      EXPECT_GT(domain.experiments, 0);
      EXPECT_LE(domain.experiments, widest.experiments);
      EXPECT_GT(domain.scale, 0.0);
      for (std::size_t k = 0; k < model_error_grid_points; ++k) {
        ASSERT_TRUE(std::isfinite(domain.quantiles[k]));
        // Equal neighbours are allowed, as a flat stretch still interpolates; a falling pair would
        // make the residual decrease as the probability grows.
        if (k > 0) {
          ASSERT_LE(domain.quantiles[k - 1], domain.quantiles[k]) << k;
        }
      }
      // Strict here, unlike on the grid: both tails of the interval must have some width.
      const ModelErrorQuantiles q = model_error_quantiles(domain);
      EXPECT_LT(q.p2_5, q.p16);
      EXPECT_LT(q.p84, q.p97_5);
    }
  }
}

TEST(ModelError, ModelsAreFoundIgnoringCase) {
  EXPECT_EQ(find_model_error("moretti2005"), &model_error_data().tables[0]);
  ASSERT_NE(find_model_error("kc91"), nullptr);
  EXPECT_EQ(find_model_error("kc91")->model, "KC91");
  // A prefix of a stored name is no match, and neither is the empty string.
  EXPECT_EQ(find_model_error("KC9"), nullptr);
  EXPECT_EQ(find_model_error(""), nullptr);
}

TEST(ModelError, BandsSplitAtTheirEdges) {
  const double low = model_error_data().reduced_below;
  const double high = model_error_data().oxidised_from;
  // The bands are half-open: reduced lies strictly below the lower edge, middle includes the lower
  // edge but not the upper, and oxidised starts at the upper edge itself. NaN fits no band and
  // yields any.
  EXPECT_EQ(fugacity_band(std::nextafter(low, -infinity)), FugacityBand::reduced);
  EXPECT_EQ(fugacity_band(low), FugacityBand::middle);
  EXPECT_EQ(fugacity_band(std::nextafter(high, -infinity)), FugacityBand::middle);
  EXPECT_EQ(fugacity_band(high), FugacityBand::oxidised);
  EXPECT_EQ(fugacity_band(-infinity), FugacityBand::reduced);
  EXPECT_EQ(fugacity_band(infinity), FugacityBand::oxidised);
  EXPECT_EQ(fugacity_band(nan), FugacityBand::any);
}

TEST(ModelError, ARowWithoutItsOwnCellFallsBackToAWiderDomain) {
  // Derived from the stored edges, so the cases stay in their bands if the edges move. With edges
  // at -1 and +3, middle is 1 and reduced is -2.
  const double middle = 0.5 * (model_error_data().reduced_below + model_error_data().oxidised_from);
  const double reduced = model_error_data().reduced_below - 1.0;
  struct Case {
    const char* what;
    bool inside;
    double delta_nno;
    const ModelErrorDomain* expected;
    bool fell_back;
  };
  // The search widens from the exact cell to the whole side, then to every experiment. An unknown
  // ΔNNO reports a fallback even though the side's domain already has the band any, because the
  // row did not get a cell of its own.
  const Case cases[] = {
      {"its own cell", true, middle, &fixture_domains[0], false},
      {"a cell without experiments: its side", true, reduced, &fixture_domains[1], true},
      {"ΔNNO not known: its side", true, nan, &fixture_domains[1], true},
      {"a side without experiments: every experiment", false, middle, &fixture_domains[2], true},
      {"neither known nor measured", false, nan, &fixture_domains[2], true},
  };
  for (const Case& c : cases) {
    const ModelErrorChoice choice = model_error_domain(fixture, c.inside, c.delta_nno);
    EXPECT_EQ(choice.domain, c.expected) << c.what;
    EXPECT_EQ(choice.fell_back, c.fell_back) << c.what;
  }
}

TEST(ModelError, TheCalibrationOfTheTablesModelDecidesTheSide) {
  // The worked-example basalt at one bar and NNO lies inside every calibration; with 5 wt%
  // water outside every one (the published models' fits are anhydrous, this model's domain
  // ends at 0.25 wt%).
  const CalibrationPoint dry{test::worked_example_basalt, 0.0, 1473.15, 0.001, 0.0};
  CalibrationPoint wet = dry;
  wet.h2o_wt = 5.0;
  for (const ModelErrorTable& table : model_error_data().tables) {
    SCOPED_TRACE(std::string(table.model));
    const ModelErrorChoice inside = model_error_domain(table, dry);
    const ModelErrorChoice outside = model_error_domain(table, wet);
    // The overload taking a point must work out the side from the calibration of the table's
    // model. ΔNNO is 0 in both calls, so the side alone can make them differ.
    EXPECT_EQ(inside.domain, model_error_domain(table, true, 0.0).domain);
    EXPECT_EQ(outside.domain, model_error_domain(table, false, 0.0).domain);
    // Asks only that the opposite side is not chosen: a model without experiments on one side
    // legitimately falls back to the domain for any side.
    EXPECT_NE(inside.domain->side, CalibrationSide::outside);
    EXPECT_NE(outside.domain->side, CalibrationSide::inside);
  }
}

TEST(ModelError, UniformVariatesInvertTheDistributionLinearlyBetweenGridPoints) {
  const ModelErrorDomain& domain = fixture_domains[0];
  struct Case {
    double uniform;
    double expected;
  };
  // 0.0025 lies halfway between the first two grid points, giving 0.5, and 0.123 lies between
  // points 24 and 25, giving 24.6. A probability of 1 and the double just below it check that
  // interpolation does not read past the last point.
  const Case cases[] = {
      {0.0, 0.0},    {1.0, 200.0},    {0.5, 100.0},  {0.16, 32.0},
      {0.0025, 0.5}, {0.9975, 199.5}, {0.123, 24.6}, {std::nextafter(1.0, 0.0), 200.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(model_error_residual(domain, c.uniform), c.expected, 1e-12) << c.uniform;
  }
  // Probabilities outside 0 to 1 give NaN instead of being clamped to an end, even when they miss
  // by the smallest step.
  for (const double outside : {-1e-300, -0.5, std::nextafter(1.0, 2.0), 7.0, nan, infinity}) {
    EXPECT_TRUE(std::isnan(model_error_residual(domain, outside))) << outside;
  }
}

TEST(ModelError, NormalVariatesGoThroughTheirDistributionFunction) {
  const ModelErrorDomain& domain = fixture_domains[0];
  // The variate is first mapped to its cumulative probability: 0 gives 0.5 and so 100, and -1.96
  // gives 0.025 and so 5. Infinite variates reach the ends of the grid exactly.
  EXPECT_EQ(model_error_residual_from_normal(domain, 0.0), 100.0);
  EXPECT_NEAR(model_error_residual_from_normal(domain, 1.0), 200.0 * 0.8413447460685429, 1e-9);
  EXPECT_NEAR(model_error_residual_from_normal(domain, -1.959963984540054), 5.0, 1e-9);
  EXPECT_EQ(model_error_residual_from_normal(domain, -infinity), 0.0);
  EXPECT_EQ(model_error_residual_from_normal(domain, infinity), 200.0);
  EXPECT_TRUE(std::isnan(model_error_residual_from_normal(domain, nan)));
}

TEST(ModelError, TheIntervalsQuantilesAreTheirGridPoints) {
  const ModelErrorQuantiles q = model_error_quantiles(fixture_domains[0]);
  // The grid index is the probability times 200: 2.5% is point 5, 16% is point 32 and 97.5% is
  // point 195. No interpolation is needed, hence the exact comparisons.
  EXPECT_EQ(q.p2_5, 5.0);
  EXPECT_EQ(q.p16, 32.0);
  EXPECT_EQ(q.p50, 100.0);
  EXPECT_EQ(q.p84, 168.0);
  EXPECT_EQ(q.p97_5, 195.0);
  // And the uniform draws agree with them.
  EXPECT_EQ(model_error_residual(fixture_domains[0], 0.025), q.p2_5);
  EXPECT_EQ(model_error_residual(fixture_domains[0], 0.975), q.p97_5);
}

TEST(ModelError, EachStoredDomainIsDescribedForARowsWarning) {
  for (const ModelErrorTable& table : model_error_data().tables) {
    for (const ModelErrorDomain& domain : table.domains) {
      const std::string text(describe_model_error_domain(domain));
      SCOPED_TRACE(std::string(table.model) + ": " + text);
      const std::string side = domain.side == CalibrationSide::inside    ? "inside its calibration"
                               : domain.side == CalibrationSide::outside ? "outside its calibration"
                                                                         : "every experiment";
      // Finding the side at position 0 is a starts-with check; it shows whether the side or the
      // band is wrong when the full comparison fails.
      EXPECT_EQ(text.rfind(side, 0), 0U);
      // The band edges are spelled out in the text, so changing them in the data means changing
      // these strings as well. The widest domain gets no band suffix.
      const char* band = domain.band == FugacityBand::reduced    ? ", DNNO below -1"
                         : domain.band == FugacityBand::middle   ? ", DNNO -1 to +3"
                         : domain.band == FugacityBand::oxidised ? ", DNNO +3 and above"
                         : domain.side == CalibrationSide::any   ? ""
                                                                 : ", every DNNO";
      EXPECT_EQ(text, side + band);
    }
  }
}

}  // namespace
}  // namespace meltredox::models
