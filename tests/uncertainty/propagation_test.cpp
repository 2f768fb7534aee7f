// For small uncertainties the model is linear over the spread of the draws, so the Monte Carlo
// standard deviation must agree with first-order propagation through finite differences.

#include <gtest/gtest.h>

#include <cmath>
#include <meltredox/meltredox.hpp>
#include <string>
#include <vector>

#include "tests/uncertainty/melt_table.hpp"
#include "uncertainty/uncertainty.hpp"

namespace {

using namespace meltredox;
using namespace meltredox::uncertainty;
using test::MeltTable;

std::array<double, output_count> outputs_of(const Result& r) {
  return {r.fe3_fet, r.fe2o3_wt, r.feo_wt, r.delta_nno, r.delta_fmq, r.log_fo2};
}

// sqrt(sum_i (dy/dx_i sd_i)^2) with central differences of step sd_i.
std::array<double, output_count> linear_sd(const MeltTable& table, std::size_t row,
                                           const std::vector<Input>& varied, double pct) {
  std::array<double, output_count> variance{};
  for (const Input q : varied) {
    MeltTable up = table, down = table;
    const double x = up.value(row, q);
    const double h = x * pct / 100.0;
    up.value(row, q) = x + h;
    down.value(row, q) = x - h;
    const auto y_up = outputs_of(calculate_row(up.columns(), row));
    const auto y_down = outputs_of(calculate_row(down.columns(), row));
    for (std::size_t o = 0; o < output_count; ++o) {
      const double term = (y_up[o] - y_down[o]) / 2.0;  // dy/dx * h, with h = sd
      variance[o] += term * term;
    }
  }
  std::array<double, output_count> sd{};
  for (std::size_t o = 0; o < output_count; ++o) {
    sd[o] = std::sqrt(variance[o]);
  }
  return sd;
}

struct Case {
  std::string name;
  std::size_t (MeltTable::*add)();
  std::vector<Input> iron;
};

TEST(Propagation, MonteCarloSdMatchesLinearPropagationForSmallErrors) {
  const std::vector<Input> oxides = {Input::sio2, Input::tio2, Input::al2o3, Input::mno,
                                     Input::mgo,  Input::cao,  Input::na2o,  Input::k2o,
                                     Input::p2o5, Input::h2o};
  const std::vector<Case> cases = {
      {"iron split at NNO+0", &MeltTable::add_basalt_at_nno, {Input::feot}},
      {"fugacity of Fe2O3 and FeO", &MeltTable::add_basalt_split, {Input::fe2o3, Input::feo}},
      {"fugacity of a Fe3+/FeT", &MeltTable::add_basalt_fraction, {Input::feot}},
  };
  constexpr double pct = 0.1;
  constexpr std::uint32_t draws = 100000;
  for (const Case& c : cases) {
    MeltTable t;
    const std::size_t row = (t.*c.add)();
    std::vector<Input> varied = oxides;
    varied.insert(varied.end(), c.iron.begin(), c.iron.end());
    for (const Input q : varied) {
      t.pct_of(row, q) = pct;
    }
    const auto linear = linear_sd(t, row, varied, pct);
    const RowSummary s = analyse_row(t.columns(), t.spreads(), row, 0, {draws, default_seed});
    ASSERT_EQ(s.outcome, RowOutcome::analysed) << c.name;
    EXPECT_EQ(s.failed, 0u) << c.name;
    std::size_t compared = 0;
    for (std::size_t o = 0; o < output_count; ++o) {
      const double mc = s(static_cast<Output>(o), Statistic::sd);
      const double value = s(static_cast<Output>(o), Statistic::mean);
      if (linear[o] <= 1e-13 * std::abs(value)) {
        // Fixed by the inputs that are not varied (the fugacity at a given offset, T and P; a
        // measured Fe3+/ΣFe): both spreads are rounding at most.
        EXPECT_LE(mc, 1e-13 * std::abs(value)) << c.name << ", output " << o;
        continue;
      }
      ++compared;
      EXPECT_NEAR(mc / linear[o], 1.0, 0.05) << c.name << ", output " << o;
      // The sampling error of an sd from 1e5 draws is 0.2 %: the agreement is much closer.
      EXPECT_NEAR(mc / linear[o], 1.0, 0.01) << c.name << ", output " << o;
    }
    EXPECT_GE(compared, 3u) << c.name;
  }
}

}  // namespace
