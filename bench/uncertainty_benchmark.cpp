// The cost of a Monte Carlo draw against one plain evaluation of the same row, and a table of
// 10,000 analyses x 1,000 draws on every core. A melt inclusion with typical microprobe errors
// on 14 inputs (see docs/uncertainty.md), in the two calculations: the fugacity of a measured
// Fe3+/ΣFe and the iron split at an offset.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <meltredox/meltredox.hpp>
#include <vector>

#include "uncertainty/uncertainty.hpp"

namespace {

using namespace meltredox;
using namespace meltredox::uncertainty;

// n copies of the melt inclusion, in columns, with their uncertainties.
struct Inclusions {
  std::array<std::vector<double>, input_count> value, sd, pct;

  Inclusions(std::size_t n, bool at_offset) {
    const auto set = [&](Input q, double x, double abs_sd, double rel_sd) {
      const auto i = static_cast<std::size_t>(q);
      value[i].assign(n, x);
      sd[i].assign(n, abs_sd);
      pct[i].assign(n, rel_sd);
    };
    const double no = NAN;
    set(Input::sio2, 49.5, 0.5, no);
    set(Input::tio2, 1.2, no, 5.0);
    set(Input::al2o3, 16.0, no, 2.0);
    set(Input::mno, 0.18, no, 10.0);
    set(Input::mgo, 7.5, no, 3.0);
    set(Input::cao, 11.5, no, 3.0);
    set(Input::na2o, 2.8, no, 5.0);
    set(Input::k2o, 0.6, no, 5.0);
    set(Input::p2o5, 0.25, no, 10.0);
    set(Input::h2o, 2.5, no, 10.0);
    set(Input::feot, 9.5, no, 3.0);
    set(Input::fe2o3, no, no, no);
    set(Input::feo, no, no, no);
    set(Input::temperature, 1423.15, 20.0, no);
    set(Input::pressure, 2.0, 0.5, no);
    if (at_offset) {
      set(Input::fe3_fet, no, no, no);
      set(Input::offset, 1.0, no, no);
    } else {
      set(Input::fe3_fet, 0.18, 0.02, no);
      set(Input::offset, no, no, no);
    }
  }

  const double* column(Input q) const { return value[static_cast<std::size_t>(q)].data(); }

  InputColumns columns() const {
    InputColumns in;
    in.rows = value[0].size();
    for (const Input q : all_inputs) {
      in.*input_column(q) = column(q);
    }
    in.buffer = Buffer::FMQ;
    return in;
  }

  SpreadColumns spreads() const {
    SpreadColumns s;
    for (std::size_t q = 0; q < input_count; ++q) {
      s.of[q] = {sd[q].data(), pct[q].data()};
    }
    return s;
  }
};

// One evaluation of the row by the library, as the central value of every row costs.
void plain_evaluation(benchmark::State& state, bool at_offset) {
  const Inclusions table(1, at_offset);
  const InputColumns in = table.columns();
  for (auto _ : state) {
    benchmark::DoNotOptimize(calculate_row(in, 0));
  }
  state.SetItemsProcessed(state.iterations());
}

// The column call on a table of 1000 different rows: the melt inclusion's own Monte Carlo
// draws, the inputs the draws evaluate. Varied rows cost more than one row again and again
// (branch prediction, the paths through pow): this is the plain evaluation a draw compares with.
void plain_evaluation_of_the_draws(benchmark::State& state, bool at_offset) {
  const Inclusions table(1, at_offset);
  constexpr std::uint32_t n = 1000;
  const RowDraws draws = draw_row(table.columns(), table.spreads(), 0, 0, {n, default_seed});
  InputColumns in = table.columns();
  in.rows = n;
  const auto column = [&](Input q) { return draws.inputs[static_cast<std::size_t>(q)].data(); };
  for (const Input q : all_inputs) {
    in.*input_column(q) = column(q);
  }
  std::vector<double> log_fo2(n);
  ResultColumns out;
  out.log_fo2 = log_fo2.data();
  for (auto _ : state) {
    calculate_columns(in, out, 1);
    benchmark::DoNotOptimize(log_fo2.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// analyse_row with state.range(0) draws: the time per item is the time per draw, everything
// included (deviates, evaluation, mean, deviation and percentiles).
void monte_carlo_row(benchmark::State& state, bool at_offset) {
  const Inclusions table(1, at_offset);
  const InputColumns in = table.columns();
  const SpreadColumns spreads = table.spreads();
  const Settings settings{static_cast<std::uint32_t>(state.range(0)), default_seed};
  std::uint64_t row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(analyse_row(in, spreads, 0, row++, settings));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 10,000 analyses x 1,000 draws (ten million evaluations) on every core.
void monte_carlo_table(benchmark::State& state) {
  const Inclusions table(10000, false);
  const InputColumns in = table.columns();
  const SpreadColumns spreads = table.spreads();
  std::vector<RowSummary> summaries(in.rows);
  for (auto _ : state) {
    analyse_rows(in, spreads, {1000, default_seed}, 0, summaries, 0);
    benchmark::DoNotOptimize(summaries.data());
  }
  state.SetItemsProcessed(state.iterations() * in.rows * 1000);
}

BENCHMARK_CAPTURE(plain_evaluation, fraction, false);
BENCHMARK_CAPTURE(plain_evaluation, offset, true);
BENCHMARK_CAPTURE(plain_evaluation_of_the_draws, fraction, false);
BENCHMARK_CAPTURE(plain_evaluation_of_the_draws, offset, true);
BENCHMARK_CAPTURE(monte_carlo_row, fraction, false)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(monte_carlo_row, offset, true)->Arg(1000);
BENCHMARK(monte_carlo_table)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
