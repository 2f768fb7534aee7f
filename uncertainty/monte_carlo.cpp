#include "uncertainty/monte_carlo.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "redox/thread_team.hpp"
#include "uncertainty/row_sampler.hpp"
#include "uncertainty/sample_statistics.hpp"

namespace meltredox::uncertainty {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using Outputs = std::array<double, output_count>;

Outputs outputs_of(const Result& r) {
  Outputs values;
  for (std::size_t o = 0; o < output_count; ++o) {
    values[o] = r.*output_values[o];
  }
  return values;
}

// A draw counts when the model converged and every reported number is finite.
bool usable(const Result& r, const Outputs& values) {
  return r.status == Status::converged &&
         std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
}

void check(const Settings& settings) {
  if (settings.draws == 0 || settings.draws > max_draws) {
    throw std::invalid_argument("the number of draws must be between 1 and " +
                                std::to_string(max_draws) + ", not " +
                                std::to_string(settings.draws));
  }
}

RowSummary unanalysed(RowOutcome outcome) {
  RowSummary summary;
  summary.outcome = outcome;
  for (auto& statistics : summary.statistics) {
    statistics.fill(nan);
  }
  return summary;
}

// The statistics of a row whose every draw is the central result: a row without uncertainty.
RowSummary constant(const Outputs& central, std::uint32_t draws) {
  RowSummary summary;
  summary.draws = draws;
  for (std::size_t o = 0; o < output_count; ++o) {
    summary.statistics[o].fill(central[o]);
    summary.statistics[o][static_cast<std::size_t>(Statistic::sd)] = draws > 1 ? 0.0 : nan;
  }
  return summary;
}

// The successful draws of one row, output by output; kept by each thread from row to row so
// that memory stays at one row's draws.
class Workspace {
 public:
  void reset(std::uint32_t draws) {
    for (auto& column : values_) {
      column.resize(draws);
    }
    count_ = 0;
  }

  void add(const Outputs& outputs) {
    for (std::size_t o = 0; o < output_count; ++o) {
      values_[o][count_] = outputs[o];
    }
    ++count_;
  }

  void summarise(RowSummary& summary) {
    for (std::size_t o = 0; o < output_count; ++o) {
      const std::span<double> values(values_[o].data(), count_);
      auto& statistics = summary.statistics[o];
      const Moments m = moments(values);  // before the percentiles reorder the values
      statistics[static_cast<std::size_t>(Statistic::mean)] = m.mean;
      statistics[static_cast<std::size_t>(Statistic::sd)] = m.sd;
      percentiles(values, percentile_levels,
                  std::span<double>(statistics).subspan(static_cast<std::size_t>(Statistic::p2_5)),
                  scratch_);
    }
  }

 private:
  std::array<std::vector<double>, output_count> values_;
  std::size_t count_ = 0;
  SelectionScratch scratch_;
};

RowSummary analyse(const InputColumns& input, const SpreadColumns& spreads, std::size_t row,
                   std::uint64_t row_number, const Settings& settings, Workspace& workspace) {
  RowSampler sampler(input, spreads, row, row_number, settings.seed, settings.draws);
  if (!has_results(sampler.central().status)) {
    return unanalysed(RowOutcome::no_central_result);
  }
  if (sampler.spread_problem() != SpreadProblem::none) {
    RowSummary summary = unanalysed(RowOutcome::invalid_spread);
    summary.spread_input = sampler.spread_input();
    summary.spread_problem = sampler.spread_problem();
    return summary;
  }
  const Outputs central = outputs_of(sampler.central());
  if (!sampler.varies() && usable(sampler.central(), central)) {
    // Every draw would repeat the central calculation bit for bit.
    return constant(central, settings.draws);
  }
  workspace.reset(settings.draws);
  RowSummary summary;
  summary.draws = settings.draws;
  for (std::uint32_t d = 0; d < settings.draws; ++d) {
    if (!sampler.draw(d)) {
      ++summary.failed;
      continue;
    }
    const Result r = sampler.evaluate();
    const Outputs values = outputs_of(r);
    if (!usable(r, values)) {
      ++summary.failed;
      continue;
    }
    workspace.add(values);
  }
  workspace.summarise(summary);
  return summary;
}

}  // namespace

RowSummary analyse_row(const InputColumns& input, const SpreadColumns& spreads, std::size_t row,
                       std::uint64_t row_number, const Settings& settings) {
  check(settings);
  Workspace workspace;
  return analyse(input, spreads, row, row_number, settings, workspace);
}

void analyse_rows(const InputColumns& input, const SpreadColumns& spreads, const Settings& settings,
                  std::uint64_t first_row_number, std::span<RowSummary> summaries,
                  unsigned threads) {
  check(settings);
  if (summaries.size() != input.rows) {
    throw std::invalid_argument("analyse_rows needs one summary per input row");
  }
  // Rows go to whichever thread is free, a few at a time: rows differ in cost (failed draws,
  // rows without uncertainty), and each row's result does not depend on who computes it.
  const std::size_t rows_per_take = std::max<std::size_t>(1, 4096 / settings.draws);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    Workspace workspace;
    for (;;) {
      const std::size_t begin = next.fetch_add(rows_per_take, std::memory_order_relaxed);
      if (begin >= input.rows) {
        return;
      }
      const std::size_t end = std::min(input.rows, begin + rows_per_take);
      for (std::size_t i = begin; i < end; ++i) {
        summaries[i] = analyse(input, spreads, i, first_row_number + i, settings, workspace);
      }
    }
  };
  const std::size_t takes = (input.rows + rows_per_take - 1) / rows_per_take;
  // When a thread cannot be started, the others stop at their next take.
  redox::run_on_threads(
      redox::thread_count(threads, takes), [&](unsigned) { work(); },
      [&] { next.store(input.rows, std::memory_order_relaxed); });
}

RowDraws draw_row(const InputColumns& input, const SpreadColumns& spreads, std::size_t row,
                  std::uint64_t row_number, const Settings& settings) {
  check(settings);
  RowDraws draws;
  RowSampler sampler(input, spreads, row, row_number, settings.seed, settings.draws);
  if (!has_results(sampler.central().status) || sampler.spread_problem() != SpreadProblem::none) {
    return draws;
  }
  for (auto& column : draws.inputs) {
    column.reserve(settings.draws);
  }
  for (auto& column : draws.outputs) {
    column.reserve(settings.draws);
  }
  draws.status.reserve(settings.draws);
  for (std::uint32_t d = 0; d < settings.draws; ++d) {
    const bool drawn = sampler.draw(d);
    for (const Input q : all_inputs) {
      draws.inputs[static_cast<std::size_t>(q)].push_back(sampler.value(q));
    }
    Result r;
    if (drawn) {
      r = sampler.evaluate();
    }
    Outputs values = outputs_of(r);
    if (!usable(r, values)) {
      values.fill(nan);
    }
    for (std::size_t o = 0; o < output_count; ++o) {
      draws.outputs[o].push_back(values[o]);
    }
    draws.status.push_back(r.status);
  }
  return draws;
}

}  // namespace meltredox::uncertainty
