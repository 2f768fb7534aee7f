// The Monte Carlo summary of rows: exact central values without uncertainty, the same bits for
// any thread count and chunking, truncation, failed draws and refused rows.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <meltredox/meltredox.hpp>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

#include "tests/uncertainty/melt_table.hpp"
#include "uncertainty/sample_statistics.hpp"
#include "uncertainty/uncertainty.hpp"

namespace {

using namespace meltredox;
using namespace meltredox::uncertainty;
using test::MeltTable;

// Equality on the bits is stricter than == in one way and looser in another: a NaN matches a NaN
// of the same pattern, while 0.0 and -0.0 differ.
std::uint64_t bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

// The order here has to be that of the Output enumerators, because callers use one index both for
// this array and, cast to Output, for the summary. A swapped pair would compare one quantity with
// another.
std::array<double, output_count> outputs_of(const Result& r) {
  return {r.fe3_fet, r.fe2o3_wt, r.feo_wt, r.delta_nno, r.delta_fmq, r.log_fo2};
}

// A summary as bits, for exact comparison (NaN included).
std::vector<std::uint64_t> bits_of(const RowSummary& s) {
  // The outcome and the two counts go in front of the cells, so two rows whose cells are all NaN
  // still differ here if they ended for different reasons.
  std::vector<std::uint64_t> b = {static_cast<std::uint64_t>(s.outcome), s.draws, s.failed};
  for (const double cell : summary_cells(s)) {
    b.push_back(bits(cell));
  }
  return b;
}

// The three calculations of the worked-example basalt.
MeltTable basalts() {
  // The row indices follow the order of these calls: 0 is the iron split, 1 the fugacity from
  // Fe2O3 and FeO, 2 the fugacity from the measured fraction.
  MeltTable t;
  t.add_basalt_at_nno();
  t.add_basalt_split();
  t.add_basalt_fraction();
  return t;
}

// Checks a summary whose draws all gave the central result. It has to return void for ASSERT_EQ to
// compile, and a failed ASSERT_EQ leaves this helper only: the calling test goes on.
void expect_constant_summary(const RowSummary& s, const Result& central, std::uint32_t draws) {
  ASSERT_EQ(s.outcome, RowOutcome::analysed);
  EXPECT_EQ(s.draws, draws);
  EXPECT_EQ(s.failed, 0u);
  const auto values = outputs_of(central);
  for (std::size_t o = 0; o < output_count; ++o) {
    const auto output = static_cast<Output>(o);
    // No tolerance is allowed: a plain running sum of equal values divided by their count can miss
    // the value in the last bit, and that would fail here.
    EXPECT_EQ(bits(s(output, Statistic::mean)), bits(values[o])) << o;
    EXPECT_EQ(bits(s(output, Statistic::p50)), bits(values[o])) << o;
    EXPECT_EQ(bits(s(output, Statistic::p2_5)), bits(values[o])) << o;
    EXPECT_EQ(bits(s(output, Statistic::p97_5)), bits(values[o])) << o;
    // The deviation has to be positive zero; -0.0 has other bits.
    EXPECT_EQ(bits(s(output, Statistic::sd)), bits(0.0)) << o;
  }
}

TEST(MonteCarlo, WithoutUncertaintyEveryStatisticIsTheCentralValue) {
  MeltTable t = basalts();
  // Zero and NaN standard deviations both mean none.
  for (std::size_t row = 0; row < t.rows(); ++row) {
    // SiO2 gets an absolute zero and temperature a relative one, so both kinds are covered; the
    // other quantities keep the NaN that add_row wrote.
    t.sd_of(row, Input::sio2) = 0.0;
    t.pct_of(row, Input::temperature) = 0.0;
  }
  const InputColumns in = t.columns();
  for (std::size_t row = 0; row < t.rows(); ++row) {
    // The reference comes from the plain calculation of the row, which involves no draws.
    // Requiring convergence first keeps the comparison from resting on a row that has no solution.
    const Result central = calculate_row(in, row);
    ASSERT_EQ(central.status, Status::converged);
    expect_constant_summary(analyse_row(in, t.spreads(), row, row, {500, 9}), central, 500);
  }
}

TEST(MonteCarlo, DrawsThatRepeatTheCentralValueSummariseToItExactly) {
  // The iron split ignores a measured Fe3+/ΣFe: varying it draws 500 times, each draw computing
  // exactly the central result, through the mean, the deviation and the percentiles.
  MeltTable t;
  const std::size_t row = t.add_basalt_at_nno();
  // The row now has a total iron, an offset and a measured fraction. The offset decides the
  // calculation, so the fraction can vary without reaching the outputs.
  t.value(row, Input::fe3_fet) = 0.2;
  t.sd_of(row, Input::fe3_fet) = 0.05;
  const InputColumns in = t.columns();
  const Result central = calculate_row(in, row);
  expect_constant_summary(analyse_row(in, t.spreads(), row, 0, {500, 3}), central, 500);
  // The same row number and settings as in the summary above repeat its draws, so the check below
  // speaks about the draws that were summarised. Without it, an input that never varied would pass
  // as in the test before.
  const RowDraws draws = draw_row(in, t.spreads(), row, 0, {500, 3});
  const auto& fraction = draws.inputs[static_cast<std::size_t>(Input::fe3_fet)];
  EXPECT_NE(fraction[0], fraction[1]);  // the input did vary
}

// A table of generated rows in all three calculations, with uncertainties of every kind, and
// some rows refused, without results, or with failing draws.
MeltTable varied_table(std::size_t n) {
  MeltTable t;
  // The fixed seed gives the same table on each call with one standard library. A row takes three
  // numbers whatever its kind, so a table of 12 rows equals the first 12 rows of a table of 120,
  // and a row index means the same in the tests that use it.
  std::mt19937_64 random(4242);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t row = i % 3 == 0   ? t.add_basalt_at_nno()
                            : i % 3 == 1 ? t.add_basalt_split()
                                         : t.add_basalt_fraction();
    t.value(row, Input::sio2) = 45.0 + 25.0 * u(random);
    t.value(row, Input::h2o) = 5.0 * u(random);
    t.value(row, Input::temperature) = 1100.0 + 400.0 * u(random);
    // The uncertainties are set on quantities the row may not give as well: row 0 has an sd for
    // Fe2O3 but no Fe2O3. Such a row must still be analysed, as the test of the raw draws asserts
    // for rows 0, 1, 2 and 5.
    t.sd_of(row, Input::sio2) = 0.5;
    t.pct_of(row, Input::mgo) = 5.0;
    t.pct_of(row, Input::h2o) = 10.0;
    t.sd_of(row, Input::temperature) = 20.0;
    t.sd_of(row, Input::pressure) = 0.5;
    t.pct_of(row, Input::feot) = 2.0;
    t.sd_of(row, Input::fe2o3) = 0.2;
    t.sd_of(row, Input::fe3_fet) = 0.02;
    t.sd_of(row, Input::offset) = 0.3;
    // The periods 11, 13, 17 and 19 share no factor with 3, so in a long enough table each special
    // kind meets all three calculations: offsets of 14.8 fall on rows 5, 16 and 27, which leave
    // remainders 2, 1 and 0.
    if (i % 11 == 5) {
      t.value(row, Input::offset) = 14.8;  // draws beyond 15 log units are refused
    }
    if (i % 13 == 7) {
      t.value(row, Input::mgo) = -1.0;  // no central result
    }
    if (i % 17 == 3) {
      t.sd_of(row, Input::tio2) = -0.1;  // refused uncertainty
    }
    // This has to come after the other settings, since it clears what they wrote to sd and sd_pct.
    if (i % 19 == 4) {
      for (std::size_t q = 0; q < input_count; ++q) {  // no uncertainty at all
        t.sd[q][row] = MeltTable::none;
        t.sd_pct[q][row] = MeltTable::none;
      }
    }
  }
  return t;
}

TEST(MonteCarlo, SameBitsForAnyThreadCountAndChunking) {
  const MeltTable t = varied_table(120);
  const InputColumns in = t.columns();
  const Settings settings{300, 77};
  std::vector<RowSummary> one(t.rows());
  // The run on one thread, over the whole table and numbered from 0, is the reference for the
  // comparisons below.
  analyse_rows(in, t.spreads(), settings, 0, one, 1);

  for (const unsigned threads : {0u, 3u, 8u}) {
    std::vector<RowSummary> many(t.rows());
    analyse_rows(in, t.spreads(), settings, 0, many, threads);
    for (std::size_t i = 0; i < t.rows(); ++i) {
      ASSERT_EQ(bits_of(many[i]), bits_of(one[i])) << "row " << i << ", " << threads << " threads";
    }
  }
  // Chunks of 7 rows, each numbered from its place in the table.
  for (std::size_t first = 0; first < t.rows(); first += 7) {
    // The last chunk is short: 120 rows make 17 chunks of 7 and one of a single row, which starts
    // at 119.
    const std::size_t size = std::min<std::size_t>(7, t.rows() - first);
    // The copy holds pointers into the table's vectors, not the values. Moving them on by first
    // makes row 0 of the chunk row first of the table, so the table has to outlive the chunk.
    InputColumns chunk = in;
    chunk.rows = size;
    const auto shift = [first](const double*& column) { column += first; };
    // All 17 input columns have to be listed. One left out would still point at the top of the
    // table, and the chunk would mix values of different rows. A new input column has to be added
    // here too.
    for (const double** column :
         {&chunk.sio2_wt, &chunk.tio2_wt, &chunk.al2o3_wt, &chunk.mno_wt, &chunk.mgo_wt,
          &chunk.cao_wt, &chunk.na2o_wt, &chunk.k2o_wt, &chunk.p2o5_wt, &chunk.h2o_wt,
          &chunk.feot_wt, &chunk.fe2o3_wt, &chunk.feo_wt, &chunk.fe3_fet, &chunk.temperature_k,
          &chunk.pressure_kbar, &chunk.offset}) {
      shift(*column);
    }
    chunk.buffers += first;
    // Taken afresh for each chunk, because the loop below moves its pointers in place; reusing one
    // object would add up the shifts.
    SpreadColumns spreads = t.spreads();
    for (Spread& s : spreads.of) {
      shift(s.sd);
      shift(s.sd_pct);
    }
    std::vector<RowSummary> part(size);
    // Passing first as the number of the first row ties the draws to the place in the table. With
    // 0 here, each chunk would be numbered from 0 again and its bits would not match the
    // reference.
    analyse_rows(chunk, spreads, settings, first, part, 2);
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_EQ(bits_of(part[i]), bits_of(one[first + i])) << "row " << first + i;
    }
  }
  // The table has each kind of row.
  std::size_t failing = 0, refused = 0, without = 0;
  // These counts keep the comparisons above from passing on ordinary rows alone: if a change to
  // varied_table lost one of the kinds, the test would fail here.
  for (const RowSummary& s : one) {
    failing += s.outcome == RowOutcome::analysed && s.failed > 0;
    refused += s.outcome == RowOutcome::invalid_spread;
    without += s.outcome == RowOutcome::no_central_result;
  }
  EXPECT_GT(failing, 0u);
  EXPECT_GT(refused, 0u);
  EXPECT_GT(without, 0u);
}

TEST(MonteCarlo, SummaryIsTheStatisticsOfTheRawDraws) {
  const MeltTable t = varied_table(12);
  const InputColumns in = t.columns();
  const Settings settings{2000, 5};
  // Rows 0 to 2 are the three calculations with no failures planned; row 5 is the one whose offset
  // of 14.8 makes draws fail.
  for (const std::size_t row : {0u, 1u, 2u, 5u}) {
    // The row number differs from the row index on purpose, so the two arguments cannot be
    // confused unnoticed. Both calls need the same number and settings to produce the same draws.
    const RowSummary s = analyse_row(in, t.spreads(), row, 1000 + row, settings);
    const RowDraws draws = draw_row(in, t.spreads(), row, 1000 + row, settings);
    ASSERT_EQ(s.outcome, RowOutcome::analysed);
    ASSERT_EQ(draws.status.size(), settings.draws);
    std::size_t failed = 0;
    for (std::size_t d = 0; d < settings.draws; ++d) {
      // A failed draw is recognised by a NaN in the first output.
      failed += std::isnan(draws.outputs[0][d]);
    }
    EXPECT_EQ(s.failed, failed) << row;
    if (row == 5) {
      // The limit lies 0.2 / 0.3 = 0.67 deviations above the value, which leaves about 25 % of a
      // normal beyond it: some 500 of the 2000 draws. The bound of 100 is far below that, so
      // chance cannot fail it.
      EXPECT_GT(failed, 100u);  // offset 14.8 +- 0.3: a quarter of the draws beyond 15
    }
    for (std::size_t o = 0; o < output_count; ++o) {
      std::vector<double> values;
      for (const double x : draws.outputs[o]) {
        if (!std::isnan(x)) {
          // Failed draws are left out and the rest keep the order in which they were drawn.
          values.push_back(x);
        }
      }
      // Runs before percentiles, which gets the vector in modifiable form. A floating-point sum
      // depends on the order of its terms, so a reordered sample could change the last bits of the
      // mean.
      const Moments m = moments(values);
      std::array<double, 5> p{};
      percentiles(values, percentile_levels, p);
      const auto output = static_cast<Output>(o);
      EXPECT_EQ(bits(s(output, Statistic::mean)), bits(m.mean));
      EXPECT_EQ(bits(s(output, Statistic::sd)), bits(m.sd));
      for (std::size_t k = 0; k < p.size(); ++k) {
        // The 2 skips mean and sd: the percentile enumerators have to follow those two, in the
        // order of percentile_levels.
        EXPECT_EQ(bits(s(output, static_cast<Statistic>(2 + k))), bits(p[k])) << row << o << k;
      }
    }
  }
}

TEST(MonteCarlo, DifferentSeedsAgreeWithinTheSamplingError) {
  MeltTable t;
  const std::size_t row = t.add_basalt_split();
  t.sd_of(row, Input::sio2) = 0.5;
  t.pct_of(row, Input::fe2o3) = 10.0;
  t.pct_of(row, Input::feo) = 3.0;
  t.sd_of(row, Input::temperature) = 20.0;
  const InputColumns in = t.columns();
  // With 20000 draws, sqrt(2 / n) is 0.01, so the bounds below come to 4 % of the sd for the mean,
  // 2.8 % for the deviation and 5 % for the median.
  constexpr std::uint32_t n = 20000;
  const RowSummary a = analyse_row(in, t.spreads(), row, 0, {n, 1});
  const RowSummary b = analyse_row(in, t.spreads(), row, 0, {n, 2});
  for (std::size_t o = 0; o < output_count; ++o) {
    const auto output = static_cast<Output>(o);
    const double sd = a(output, Statistic::sd);
    // The tolerances scale with this sd, so a zero would leave nothing to compare against.
    ASSERT_GT(sd, 0.0);
    // Equal means would show that the seed has no effect on the draws.
    EXPECT_NE(a(output, Statistic::mean), b(output, Statistic::mean));
    // Two independent means differ by sd sqrt(2 / n); their deviations by sd / sqrt(n).
    EXPECT_NEAR(a(output, Statistic::mean), b(output, Statistic::mean),
                4.0 * sd * std::sqrt(2.0 / n));
    EXPECT_NEAR(a(output, Statistic::sd), b(output, Statistic::sd), 4.0 * sd / std::sqrt(1.0 * n));
    // The median of a normal sample scatters about 1.25 times as much as its mean, so the factor 5
    // is again some four standard errors.
    EXPECT_NEAR(a(output, Statistic::p50), b(output, Statistic::p50),
                5.0 * sd * std::sqrt(2.0 / n));
  }
}

TEST(MonteCarlo, AnInputsDrawsDoNotDependOnTheOtherInputs) {
  MeltTable t;
  const std::size_t row = t.add_basalt_at_nno();
  t.sd_of(row, Input::sio2) = 0.5;
  // Drawn before the other uncertainties are set; the second call repeats the row number, the draw
  // count and the seed, so the added uncertainties are the only difference.
  const RowDraws alone = draw_row(t.columns(), t.spreads(), row, 3, {100, 8});
  t.sd_of(row, Input::temperature) = 20.0;
  t.pct_of(row, Input::h2o) = 10.0;
  const RowDraws with_others = draw_row(t.columns(), t.spreads(), row, 3, {100, 8});
  const auto sio2 = static_cast<std::size_t>(Input::sio2);
  // The vectors have to be equal element by element. If the inputs took their numbers in turn from
  // one shared sequence, two more varied inputs would shift those of SiO2.
  EXPECT_EQ(alone.inputs[sio2], with_others.inputs[sio2]);
  // Without an uncertainty an input keeps its value; not given, it stays NaN.
  for (const double x : alone.inputs[static_cast<std::size_t>(Input::temperature)]) {
    EXPECT_EQ(x, 1473.15);
  }
  for (const double x : alone.inputs[static_cast<std::size_t>(Input::fe2o3)]) {
    EXPECT_TRUE(std::isnan(x));
  }
}

// Mean of a normal (mean m, sd s) truncated to x >= 0.
double truncated_mean(double m, double s) {
  // The bound at zero in standard units: for a mean of 0.05 and an sd of 0.2 it is -0.25.
  const double a = -m / s;
  const double density = std::exp(-0.5 * a * a) / std::sqrt(2.0 * std::acos(-1.0));
  // The divisor is the share of the normal above the bound. For 0.05 and 0.2 the density is 0.387
  // and the share 0.599, so the mean moves up from 0.05 to about 0.179.
  return m + s * density / (0.5 * std::erfc(a / std::sqrt(2.0)));
}

TEST(MonteCarlo, DrawsBelowZeroAreDrawnAgain) {
  MeltTable t;
  const std::size_t row = t.add_basalt_fraction();
  // Zero lies only 0.25 deviations below this value, so about 40 % of plain normal draws would be
  // negative.
  t.value(row, Input::mno) = 0.05;
  t.sd_of(row, Input::mno) = 0.2;
  t.value(row, Input::h2o) = 0.0;  // at the bound: half of the draws are drawn again
  t.sd_of(row, Input::h2o) = 0.5;
  t.value(row, Input::pressure) = 0.2;
  t.sd_of(row, Input::pressure) = 1.0;
  // This one is cut on both sides: 1 lies a third of a deviation above the value and 0 lies three
  // below, so the upper bound does most of the work.
  t.value(row, Input::fe3_fet) = 0.9;
  t.sd_of(row, Input::fe3_fet) = 0.3;
  t.value(row, Input::temperature) = 400.0;
  // 60 % of 400 K is an sd of 240 K, which puts zero 1.7 deviations below the value: about 5 % of
  // plain draws would not be positive.
  t.pct_of(row, Input::temperature) = 60.0;
  constexpr std::uint32_t n = 40000;
  const RowDraws draws = draw_row(t.columns(), t.spreads(), row, 0, {n, 6});
  const auto column = [&](Input q) { return draws.inputs[static_cast<std::size_t>(q)]; };
  const auto mean = [](const std::vector<double>& v) {
    double sum = 0.0;
    for (const double x : v) {
      sum += x;
    }
    return sum / v.size();
  };
  for (const Input q : {Input::mno, Input::h2o, Input::pressure}) {
    for (const double x : column(q)) {
      ASSERT_GE(x, 0.0) << input_name(q);
    }
  }
  // Zero itself is excluded for the temperature, and both ends are for the fraction, while the
  // oxides, water and pressure above may be exactly zero.
  for (const double x : column(Input::temperature)) {
    ASSERT_GT(x, 0.0);
  }
  for (const double x : column(Input::fe3_fet)) {
    ASSERT_GT(x, 0.0);
    ASSERT_LT(x, 1.0);
  }
  // The draws follow the truncated normal: standard errors of these means are below 0.005 s.
  EXPECT_NEAR(mean(column(Input::mno)), truncated_mean(0.05, 0.2), 0.002);
  // The tolerances are 0.01 s in all three checks. Setting negative draws to zero instead of
  // drawing again would give a mean of 0.20 here, not 0.40, and fail.
  EXPECT_NEAR(mean(column(Input::h2o)), truncated_mean(0.0, 0.5), 0.005);  // 0.5 sqrt(2 / pi)
  EXPECT_NEAR(mean(column(Input::pressure)), truncated_mean(0.2, 1.0), 0.01);
}

TEST(MonteCarlo, RowsWithoutAResultOrWithARefusedUncertaintyAreNotDrawn) {
  MeltTable t;
  const std::size_t refused = t.add_basalt_split();
  t.value(refused, Input::sio2) = -1.0;
  t.sd_of(refused, Input::sio2) = 5.0;  // draws would make it positive: no
  const std::size_t negative = t.add_basalt_split();
  t.sd_of(negative, Input::k2o) = -0.1;
  const std::size_t both = t.add_basalt_split();
  t.sd_of(both, Input::temperature) = 10.0;
  t.pct_of(both, Input::temperature) = 1.0;
  const std::size_t infinite = t.add_basalt_split();
  t.pct_of(infinite, Input::feo) = INFINITY;
  const std::size_t overflowing = t.add_basalt_split();
  // The percentage is finite, but 50.0 times 1e307 is past the largest double, about 1.8e308, so
  // the product taken before dividing by 100 is infinite.
  t.pct_of(overflowing, Input::sio2) = 1e307;
  const std::size_t either = t.add_basalt_split();  // a zero one gives way to the other
  t.sd_of(either, Input::temperature) = 0.0;
  t.pct_of(either, Input::temperature) = 1.0;
  // Taken after the last row is added: the columns are pointers into the table's vectors, and a
  // push_back may move those.
  const InputColumns in = t.columns();

  const RowSummary a = analyse_row(in, t.spreads(), refused, 0, {});
  EXPECT_EQ(a.outcome, RowOutcome::no_central_result);
  EXPECT_TRUE(std::isnan(a(Output::log_fo2, Statistic::mean)));
  // The last cell has to be NaN as well, not a zero that would read as a row drawn without
  // failures.
  EXPECT_TRUE(std::isnan(summary_cells(a).back()));
  EXPECT_TRUE(draw_row(in, t.spreads(), refused, 0, {}).status.empty());

  // Each case names the input and the problem that the summary has to report, and the exact
  // message built from the two.
  const struct {
    std::size_t row;
    Input input;
    SpreadProblem problem;
    const char* words;
  } cases[] = {
      {negative, Input::k2o, SpreadProblem::negative, "the uncertainty of K2O is negative"},
      {both, Input::temperature, SpreadProblem::both_given,
       "the uncertainty of T_K is given both as an absolute and as a relative one: keep one"},
      {infinite, Input::feo, SpreadProblem::not_finite, "the uncertainty of FeO is not finite"},
      {overflowing, Input::sio2, SpreadProblem::not_finite,
       "the uncertainty of SiO2 is not finite"},
  };
  for (const auto& c : cases) {
    const RowSummary s = analyse_row(in, t.spreads(), c.row, 0, {});
    EXPECT_EQ(s.outcome, RowOutcome::invalid_spread) << c.words;
    EXPECT_EQ(s.spread_input, c.input) << c.words;
    EXPECT_EQ(s.spread_problem, c.problem) << c.words;
    EXPECT_EQ(describe(s.spread_input, s.spread_problem), c.words);
    EXPECT_TRUE(std::isnan(s(Output::fe3_fet, Statistic::p50)));
  }
  const RowSummary e = analyse_row(in, t.spreads(), either, 0, {});
  EXPECT_EQ(e.outcome, RowOutcome::analysed);
  // The zero absolute uncertainty did not switch off the relative one: 1 % of 1473.15 K is about
  // 14.7 K, which has to reach the fugacity.
  EXPECT_GT(e(Output::log_fo2, Statistic::sd), 0.0);
}

TEST(MonteCarlo, AnAbsentColumnHasNoUncertainty) {
  MeltTable t;
  const std::size_t row = t.add_basalt_split();
  t.sd_of(row, Input::mno) = 0.1;
  InputColumns in = t.columns();
  in.mno_wt = nullptr;  // no MnO column: 0 wt% in every row, not drawn
  // The reference has to be calculated from the same columns: the table itself still holds 0.2 wt%
  // MnO, which would give another result.
  expect_constant_summary(analyse_row(in, t.spreads(), row, 0, {50, 1}), calculate_row(in, row),
                          50);
}

TEST(MonteCarlo, RefusesImpossibleDrawCounts) {
  const MeltTable t = basalts();
  const InputColumns in = t.columns();
  // The two calls try the counts just outside the range: zero and one more than max_draws.
  EXPECT_THROW(analyse_row(in, t.spreads(), 0, 0, {0, 1}), std::invalid_argument);
  EXPECT_THROW(analyse_row(in, t.spreads(), 0, 0, {max_draws + 1, 1}), std::invalid_argument);
  // The table has three rows but there is room for one summary, so the sizes disagree.
  std::vector<RowSummary> too_few(1);
  EXPECT_THROW(analyse_rows(in, t.spreads(), {}, 0, too_few), std::invalid_argument);
}

TEST(SummaryColumns, AreNamedAfterTheFrontEndsOutputColumns) {
  const auto names = summary_column_names(
      {"Fe3_FeT_calc", "Fe2O3_calc", "FeO_calc", "DNNO_calc", "DFMQ_calc", "logfO2"});
  // Six outputs with seven statistics each, then the failure count: 6 * 7 + 1 = 43. The name of
  // statistic s of output o is at 7 * o + s, so 13 is the last of the second output and 41 the
  // last of the sixth.
  ASSERT_EQ(names.size(), 43u);
  EXPECT_EQ(names[0], "Fe3_FeT_calc_mean");
  EXPECT_EQ(names[1], "Fe3_FeT_calc_sd");
  EXPECT_EQ(names[2], "Fe3_FeT_calc_p2.5");
  EXPECT_EQ(names[13], "Fe2O3_calc_p97.5");
  EXPECT_EQ(names[41], "logfO2_p97.5");
  EXPECT_EQ(names[42], "mc_failed");
}

}  // namespace

namespace {

using meltredox::uncertainty::spread_column;
using meltredox::uncertainty::SpreadKind;

// The suffix matches in either case, while the base keeps its spelling so that it can be looked up
// as written. Only the last suffix comes off, as the final case shows.
TEST(SpreadColumns, AreRecognisedByTheirSuffix) {
  const struct {
    std::string_view name, base;
    SpreadKind kind;
  } cases[] = {
      {"SiO2_sd", "SiO2", SpreadKind::absolute},
      {"SiO2_Err", "SiO2", SpreadKind::absolute},
      {"sio2_SD", "sio2", SpreadKind::absolute},
      {"H2O_sd_pct", "H2O", SpreadKind::relative},
      {"T_K_SD_PCT", "T_K", SpreadKind::relative},
      {"Fe2O3_sd_pct_sd", "Fe2O3_sd_pct", SpreadKind::absolute},
  };
  for (const auto& c : cases) {
    const auto column = spread_column(c.name);
    ASSERT_TRUE(column.has_value()) << c.name;
    EXPECT_EQ(column->base, c.base) << c.name;
    EXPECT_EQ(column->kind, c.kind) << c.name;
  }
  // A suffix with nothing before it is no uncertainty column, and neither is a name that ends in
  // _pct without _sd.
  for (const std::string_view other : {"SiO2", "_sd", "_sd_pct", "SiO2_pct", "Fe3_FeT", "sd"}) {
    EXPECT_FALSE(spread_column(other).has_value()) << other;
  }
}

}  // namespace
