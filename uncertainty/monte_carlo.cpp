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

// The successful draws of one row, output by output, and each published model's; kept by each
// thread from row to row so that memory stays at one row's draws.
class Workspace {
 public:
  void reset(std::uint32_t draws, std::size_t models) {
    for (auto& column : values_) {
      column.resize(draws);
    }
    count_ = 0;
    for (std::size_t m = 0; m < models; ++m) {
      model_values_[m].resize(draws);
      model_counts_[m] = 0;
    }
  }

  void add(const Outputs& outputs) {
    for (std::size_t o = 0; o < output_count; ++o) {
      values_[o][count_] = outputs[o];
    }
    ++count_;
  }

  void add_model(std::size_t model, double value) {
    model_values_[model][model_counts_[model]++] = value;
  }

  void summarise(RowSummary& summary, std::size_t models) {
    for (std::size_t o = 0; o < output_count; ++o) {
      statistics_of(std::span<double>(values_[o].data(), count_), summary.statistics[o]);
    }
    for (std::size_t m = 0; m < models; ++m) {
      statistics_of(std::span<double>(model_values_[m].data(), model_counts_[m]),
                    summary.model_statistics[m]);
    }
  }

 private:
  void statistics_of(std::span<double> values, std::array<double, statistic_count>& statistics) {
    const Moments m = moments(values);  // before the percentiles reorder the values
    statistics[static_cast<std::size_t>(Statistic::mean)] = m.mean;
    statistics[static_cast<std::size_t>(Statistic::sd)] = m.sd;
    percentiles(values, percentile_levels,
                std::span<double>(statistics).subspan(static_cast<std::size_t>(Statistic::p2_5)),
                scratch_);
  }

  std::array<std::vector<double>, output_count> values_;
  std::size_t count_ = 0;
  std::array<std::vector<double>, models::published_model_count> model_values_;
  std::array<std::size_t, models::published_model_count> model_counts_{};
  SelectionScratch scratch_;
};

// One draw of a row beyond its inputs: the models' own errors (NaN where none is drawn), and
// the published models' results for the drawn inputs.
class ModelDraw {
 public:
  ModelDraw(const ModelDraws& models, std::size_t row, const RowSampler& sampler)
      : models_(models), sampler_(sampler), own_(models.own_at(row)) {
    for (std::size_t m = 0; m < models.models.size(); ++m) {
      domains_[m] = models.model_at(m, row);
      streams_[m] = published_error_stream(models::model_index(*models.models[m]));
    }
  }

  bool has_own_error() const { return own_ != nullptr; }
  bool has_model_errors() const {
    for (std::size_t m = 0; m < models_.models.size(); ++m) {
      if (domains_[m] != nullptr) {
        return true;
      }
    }
    return false;
  }
  std::size_t models() const { return models_.models.size(); }

  // This model's own error in draw `draw`, NaN without one.
  double own_error(std::uint32_t draw) const {
    return own_ == nullptr
               ? nan
               : drawn_error(*own_, sampler_.seed(), sampler_.row_number(), own_error_stream, draw);
  }

  // This model's result of the draw with its own error in it.
  Result own_result(const Result& r, double error) const {
    return std::isnan(error)
               ? r
               : shifted(r, sampler_.iron_split(), sampler_.value(Input::feot), error);
  }

  // The melt of the draw the sampler holds, as the published models take it.
  DrawnMelt melt() const { return drawn_melt(sampler_.values(), sampler_.iron_split()); }

  // Published model m's result of draw `draw` of `melt`, whose log fO2 (for an iron split) this
  // model's result gives.
  double model_result(std::size_t m, std::uint32_t draw, const DrawnMelt& melt,
                      const Result& r) const {
    const double error =
        domains_[m] == nullptr
            ? nan
            : drawn_error(*domains_[m], sampler_.seed(), sampler_.row_number(), streams_[m], draw);
    return published_result(*models_.models[m], melt, sampler_.iron_split(), r.log_fo2, error);
  }

 private:
  const ModelDraws& models_;
  const RowSampler& sampler_;
  const models::ModelErrorDomain* own_;
  std::array<const models::ModelErrorDomain*, models::published_model_count> domains_{};
  std::array<unsigned, models::published_model_count> streams_{};
};

RowSummary analyse(const InputColumns& input, const SpreadColumns& spreads, std::size_t row,
                   std::uint64_t row_number, const Settings& settings, const ModelDraws& models,
                   Workspace& workspace) {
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
  const ModelDraw extra(models, row, sampler);
  const Outputs central = outputs_of(sampler.central());
  const bool fixed = !sampler.varies() && !extra.has_own_error() && !extra.has_model_errors();
  if (fixed && usable(sampler.central(), central)) {
    // Every draw would repeat the central calculation bit for bit.
    RowSummary summary = constant(central, settings.draws);
    const DrawnMelt melt = extra.melt();
    for (std::size_t m = 0; m < extra.models(); ++m) {
      const double value = extra.model_result(m, 0, melt, sampler.central());
      summary.model_statistics[m].fill(std::isfinite(value) ? value : nan);
      summary.model_statistics[m][static_cast<std::size_t>(Statistic::sd)] =
          std::isfinite(value) && settings.draws > 1 ? 0.0 : nan;
    }
    return summary;
  }
  workspace.reset(settings.draws, extra.models());
  RowSummary summary;
  summary.draws = settings.draws;
  for (std::uint32_t d = 0; d < settings.draws; ++d) {
    // Without an uncertainty of its own every draw of the row is its central calculation, to
    // which the models' errors alone are added.
    if (sampler.varies() && !sampler.draw(d)) {
      ++summary.failed;
      continue;
    }
    const Result r = sampler.varies() ? sampler.evaluate() : sampler.central();
    const Outputs values = outputs_of(extra.own_result(r, extra.own_error(d)));
    if (usable(r, values)) {
      workspace.add(values);
    } else {
      ++summary.failed;
    }
    const DrawnMelt melt = extra.models() > 0 ? extra.melt() : DrawnMelt{};
    for (std::size_t m = 0; m < extra.models(); ++m) {
      const double value = extra.model_result(m, d, melt, r);
      if (std::isfinite(value)) {
        workspace.add_model(m, value);
      }
    }
  }
  workspace.summarise(summary, extra.models());
  return summary;
}

}  // namespace

RowSummary analyse_row(const InputColumns& input, const SpreadColumns& spreads, std::size_t row,
                       std::uint64_t row_number, const Settings& settings,
                       const ModelDraws& models) {
  check(settings);
  Workspace workspace;
  return analyse(input, spreads, row, row_number, settings, models, workspace);
}

void analyse_rows(const InputColumns& input, const SpreadColumns& spreads, const Settings& settings,
                  std::uint64_t first_row_number, std::span<RowSummary> summaries, unsigned threads,
                  const ModelDraws& models) {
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
        summaries[i] =
            analyse(input, spreads, i, first_row_number + i, settings, models, workspace);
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
                  std::uint64_t row_number, const Settings& settings, const ModelDraws& models) {
  check(settings);
  RowDraws draws;
  RowSampler sampler(input, spreads, row, row_number, settings.seed, settings.draws);
  if (!has_results(sampler.central().status) || sampler.spread_problem() != SpreadProblem::none) {
    return draws;
  }
  const ModelDraw extra(models, row, sampler);
  for (auto& column : draws.inputs) {
    column.reserve(settings.draws);
  }
  for (auto& column : draws.outputs) {
    column.reserve(settings.draws);
  }
  draws.status.reserve(settings.draws);
  for (std::uint32_t d = 0; d < settings.draws; ++d) {
    const bool drawn = !sampler.varies() || sampler.draw(d);
    for (const Input q : all_inputs) {
      draws.inputs[static_cast<std::size_t>(q)].push_back(sampler.value(q));
    }
    Result r;
    if (drawn) {
      r = sampler.varies() ? sampler.evaluate() : sampler.central();
    }
    const double error = extra.own_error(d);
    Outputs values = outputs_of(drawn ? extra.own_result(r, error) : r);
    if (!usable(r, values)) {
      values.fill(nan);
    }
    for (std::size_t o = 0; o < output_count; ++o) {
      draws.outputs[o].push_back(values[o]);
    }
    draws.status.push_back(r.status);
    if (extra.has_own_error()) {
      draws.own_error.push_back(error);
    }
    const DrawnMelt melt = drawn && extra.models() > 0 ? extra.melt() : DrawnMelt{};
    for (std::size_t m = 0; m < extra.models(); ++m) {
      const double value = drawn ? extra.model_result(m, d, melt, r) : nan;
      draws.model_outputs[m].push_back(std::isfinite(value) ? value : nan);
    }
  }
  return draws;
}

}  // namespace meltredox::uncertainty
