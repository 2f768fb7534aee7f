/*
 * Checks the lookup that tells whether a melt and its conditions lie inside the range a redox
 * model was fitted to. Most cases start from one basalt point that no calibration rejects and
 * change it, so a flagged model can be traced to that change. Two views of the answer are
 * compared: the yes-or-no flag and the bit mask of exceeded limits, which is also turned into
 * text. The last test ties the order of the calibrations to the model registry, which the indices
 * and joined names used here rely on.
 */
#include "models/calibration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "models/redox_models.hpp"
#include "tests/models/melts.hpp"

namespace meltredox::models {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The worked-example basalt at one bar, 1200 °C and NNO: inside every calibration.
CalibrationPoint basalt_at_one_bar() {
  return {test::worked_example_basalt, 0.0, 1473.15, 0.001, 0.0};
}

// "Moretti2005;KC91": the calibrations the point lies outside, in the order of calibrations().
std::string outside_which(const CalibrationPoint& point) {
  // Stays empty when no calibration is exceeded; the separator goes in before each name but the
  // first, so the result can be compared literally.
  std::string names;
  for (const Calibration& calibration : calibrations()) {
    if (outside_calibration(calibration, point)) {
      if (!names.empty()) {
        names += ';';
      }
      names += calibration.model;
    }
  }
  return names;
}

TEST(Calibration, EachLimitFlagsTheModelsItBounds) {
  struct Case {
    std::string what;
    CalibrationPoint point;
    std::string outside;
  };
  // Takes its own fresh copy of the basalt, so no case can leak a change into the next one.
  const auto changed = [](auto change) {
    CalibrationPoint point = basalt_at_one_bar();
    change(point);
    return point;
  };
  // SiO2 is set before normalisation: the basalt adds up to 98.9, so 68 gives 68 / 116.9 = 58 wt%
  // and 76 gives 76 / 124.9 = 61 wt%. An unknown fO2 is NaN and must flag nothing, unlike NaN in
  // the other inputs.
  const std::vector<Case> cases = {
      {"the basalt", basalt_at_one_bar(), ""},
      {"picrite, MgO 22 wt%", changed([](auto& p) { p.melt = test::natural_melts[2]; }), "KC91"},
      {"phonolite", changed([](auto& p) { p.melt = test::natural_melts[3]; }), ""},
      {"rhyolite", changed([](auto& p) { p.melt = test::natural_melts[1]; }),
       "Moretti2005;ONeill18"},
      {"andesite, SiO2 58 wt%", changed([](auto& p) { p.melt.sio2 = 68.0; }), "Moretti2005"},
      {"andesite, SiO2 61 wt%", changed([](auto& p) { p.melt.sio2 = 76.0; }),
       "Moretti2005;ONeill18"},
      {"a CaO-FeO slag", changed([](auto& p) { p.melt = {10, 0, 0, 70, 0, 0, 20, 0, 0, 0}; }),
       "Moretti2005;KC91;Borisov18;ONeill18;Putirka16"},
      {"1350 K", changed([](auto& p) { p.temperature_k = 1350.0; }), "Moretti2005"},
      {"1250 K", changed([](auto& p) { p.temperature_k = 1250.0; }),
       "Moretti2005;KC91;Borisov18;ONeill18;Putirka16"},
      {"2000 K", changed([](auto& p) { p.temperature_k = 2000.0; }), "Moretti2005;KC91"},
      {"1 kbar", changed([](auto& p) { p.pressure_kbar = 1.0; }), "Moretti2005"},
      {"5 kbar", changed([](auto& p) { p.pressure_kbar = 5.0; }),
       "Moretti2005;Borisov18;ONeill18;Putirka16"},
      {"40 kbar", changed([](auto& p) { p.pressure_kbar = 40.0; }),
       "Moretti2005;KC91;Borisov18;ONeill18;Putirka16"},
      {"0.3 wt% H2O", changed([](auto& p) { p.h2o_wt = 0.3; }), "Moretti2005"},
      {"2 wt% H2O", changed([](auto& p) { p.h2o_wt = 2.0; }),
       "Moretti2005;KC91;Borisov18;ONeill18;Putirka16"},
      {"NNO+3", changed([](auto& p) { p.delta_nno = 3.0; }), "Moretti2005"},
      {"NNO-6", changed([](auto& p) { p.delta_nno = -6.0; }), ""},
      {"fO2 not known", changed([](auto& p) { p.delta_nno = nan; }), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outside_which(c.point), c.outside) << c.what;
    // The flag looks at the composition last; it must still say what the set of limits says.
    for (const Calibration& calibration : calibrations()) {
      EXPECT_EQ(outside_calibration(calibration, c.point),
                limits_exceeded(calibration, c.point) != 0)
          << c.what << ", " << calibration.model;
    }
  }
}

TEST(Calibration, BoundsAreInclusive) {
  const Calibration& project = project_model_calibration();
  // nextafter moves one representable double outwards: below 1400 K towards 0, above 1800 K
  // towards 1e4. The mask must then hold the temperature bit alone.
  for (const double t : {1400.0, 1800.0}) {
    CalibrationPoint point = basalt_at_one_bar();
    point.temperature_k = t;
    EXPECT_EQ(limits_exceeded(project, point), 0u) << t;
    point.temperature_k = std::nextafter(t, t < 1500.0 ? 0.0 : 1e4);
    EXPECT_EQ(limits_exceeded(project, point), unsigned(CalibrationLimit::temperature)) << t;
  }
  // Pressure, water and ΔNNO are put on their upper limits together; a single exclusive comparison
  // would make the mask non-zero.
  CalibrationPoint point = basalt_at_one_bar();
  point.pressure_kbar = 0.5;
  point.h2o_wt = 0.25;
  point.delta_nno = 2.0;
  EXPECT_EQ(limits_exceeded(project, point), 0u);
}

TEST(Calibration, CompositionIsComparedNormalisedToOneHundred) {
  // SiO2 51 wt% of an analysis that adds up to 88: 58 wt% of the melt.
  CalibrationPoint low_total = basalt_at_one_bar();
  low_total.melt.sio2 = 51.0;
  low_total.melt.al2o3 = 3.0;
  EXPECT_EQ(limits_exceeded(project_model_calibration(), low_total),
            unsigned(CalibrationLimit::composition));
  CalibrationPoint doubled = basalt_at_one_bar();
  AnhydrousMelt& m = doubled.melt;
  // The listed oxides must cover the whole melt: the total goes from 98.9 to 197.8 and the shares
  // stay put only if they all double.
  for (double* oxide :
       {&m.sio2, &m.tio2, &m.al2o3, &m.feot, &m.mno, &m.mgo, &m.cao, &m.na2o, &m.k2o, &m.p2o5}) {
    *oxide *= 2.0;
  }
  EXPECT_EQ(outside_which(doubled), "");
}

TEST(Calibration, WhatCannotBeComparedLiesOutside) {
  const Calibration& kc91 = *published_model_calibration("KC91");
  CalibrationPoint point = basalt_at_one_bar();
  // An all-zero melt has no total to normalise by, so its composition counts as outside.
  point.melt = {};
  EXPECT_EQ(limits_exceeded(kc91, point), unsigned(CalibrationLimit::composition));
  point = basalt_at_one_bar();
  // A comparison with NaN is false, so a limit written as "below minimum or above maximum" would
  // let these through. ΔNNO keeps its value of 0 and is therefore missing from the expected text.
  point.melt.sio2 = nan;
  point.temperature_k = nan;
  point.pressure_kbar = nan;
  point.h2o_wt = std::numeric_limits<double>::infinity();
  EXPECT_EQ(describe_limits(limits_exceeded(kc91, point)),
            "composition, temperature, pressure, water");
  EXPECT_EQ(describe_limits(0), "");
  EXPECT_EQ(describe_limits(unsigned(CalibrationLimit::oxygen_fugacity)), "oxygen fugacity");
}

TEST(Calibration, OnePerModelInTheRegistrysOrder) {
  const auto all = calibrations();
  // Has to stop the test on a mismatch, because the loop below indexes all[k + 1].
  ASSERT_EQ(all.size(), redox_models().size() + 1);
  EXPECT_EQ(all[0].model, project_model_name);
  // Addresses are compared, not contents: lookups must return the stored entry itself, and
  // calibrations() a view of the same storage.
  EXPECT_EQ(&project_model_calibration(), &all[0]);
  for (std::size_t k = 0; k < redox_models().size(); ++k) {
    EXPECT_EQ(all[k + 1].model, redox_models()[k].name);
    EXPECT_EQ(published_model_calibration(redox_models()[k].name), &all[k + 1]);
  }
  // The lookup ignores case. It covers published models only, so the project's own name gives null
  // just as an unknown name does.
  EXPECT_EQ(published_model_calibration("oneill18"), &all[3]);
  EXPECT_EQ(published_model_calibration(project_model_name), nullptr);
  EXPECT_EQ(published_model_calibration("KC93"), nullptr);
}

}  // namespace
}  // namespace meltredox::models
