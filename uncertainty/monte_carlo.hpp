#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <meltredox/columns.hpp>
#include <meltredox/status.hpp>
#include <span>
#include <vector>

#include "models/redox_models.hpp"
#include "uncertainty/input_spreads.hpp"
#include "uncertainty/model_draws.hpp"

namespace meltredox::uncertainty {

// The results whose spread is reported, in this order.
enum class Output : std::uint8_t { fe3_fet, fe2o3_wt, feo_wt, delta_nno, delta_fmq, log_fo2 };
inline constexpr std::size_t output_count = 6;

// The number of the library's result that each output is, in Output order.
inline constexpr std::array<double Result::*, output_count> output_values = {
    &Result::fe3_fet,   &Result::fe2o3_wt,  &Result::feo_wt,
    &Result::delta_nno, &Result::delta_fmq, &Result::log_fo2};

// What is reported of each output, in this order.
enum class Statistic : std::uint8_t { mean, sd, p2_5, p16, p50, p84, p97_5 };
inline constexpr std::size_t statistic_count = 7;

// The percentiles, in percent, of Statistic::p2_5 to Statistic::p97_5.
inline constexpr std::array<double, 5> percentile_levels = {2.5, 16.0, 50.0, 84.0, 97.5};

// The seed a front end uses when none is given, so that a rerun gives the same bytes.
inline constexpr std::uint64_t default_seed = 1;

// The most draws per row.
inline constexpr std::uint32_t max_draws = std::uint32_t{1} << 20;

// The memory one thread takes to analyse a row of `draws` draws with `models` published models
// beside this one, in bytes (the draws' outputs are kept for their percentiles), as a bound on
// what a run of many threads needs.
constexpr std::size_t workspace_bytes(std::uint32_t draws, std::size_t models = 0) {
  return (std::size_t{64} + 8 * models) * draws;
}

struct Settings {
  std::uint32_t draws = 1000;  // per row, 1 to max_draws
  std::uint64_t seed = default_seed;
};

enum class RowOutcome : std::uint8_t {
  analysed,           // the draws were made; `failed` of them gave no result
  no_central_result,  // the row itself gives no result (refused, or not finite): no draws
  invalid_spread,     // an uncertainty of the row is refused (see `spread_input`): no draws
};

// The Monte Carlo summary of one row. Every statistic is NaN unless the row was analysed and at
// least one draw gave a result; the sd needs two.
struct RowSummary {
  RowOutcome outcome = RowOutcome::analysed;
  Input spread_input = Input::sio2;  // invalid_spread: the input whose uncertainty is refused
  SpreadProblem spread_problem = SpreadProblem::none;
  std::uint32_t draws = 0;   // draws made
  std::uint32_t failed = 0;  // draws not converged or not finite, left out of the statistics
  std::array<std::array<double, statistic_count>, output_count> statistics{};
  // With published models: each one's statistics, in the order of ModelDraws::models, of its
  // Fe3+/ΣFe for an iron split, of its log fO2 otherwise (over the draws it gave a value for).
  std::array<std::array<double, statistic_count>, models::published_model_count> model_statistics{};

  double operator()(Output output, Statistic statistic) const {
    return statistics[static_cast<std::size_t>(output)][static_cast<std::size_t>(statistic)];
  }
};

// Every draw of one row, for a histogram: the value each input took (its central value when it
// has no uncertainty, NaN where the row does not give it), each draw's status, and the outputs
// (NaN where the draw failed). A draw whose truncated normal ran out of redraws is not computed:
// status not_computed, NaN for that input.
struct RowDraws {
  std::array<std::vector<double>, input_count> inputs;
  std::array<std::vector<double>, output_count> outputs;
  std::vector<Status> status;
  // This model's own error r drawn into each draw (empty without it), and each published
  // model's result of each draw, in the order of ModelDraws::models.
  std::vector<double> own_error;
  std::array<std::vector<double>, models::published_model_count> model_outputs;
};

// The row `row` of `input` (and of `spreads`, which has the same rows) drawn `settings.draws`
// times. `row_number` numbers the row within the whole table (its data rows from 0) and chooses
// its random numbers: a row gives the same bits whatever chunk it is read in. Throws
// std::invalid_argument when the draws are 0 or more than max_draws.
RowSummary analyse_row(const InputColumns& input, const SpreadColumns& spreads, std::size_t row,
                       std::uint64_t row_number, const Settings& settings,
                       const ModelDraws& models = {});

// Every row of a chunk into `summaries` (one per row), on `threads` threads (0: every core).
// Row i of the chunk is row `first_row_number + i` of the table. The results are the same bits
// for any thread count and any chunking. Throws std::invalid_argument for invalid draws or when
// `summaries` does not have input.rows elements.
// `models` adds each model's own error and the published models' results; its columns have
// the chunk's rows.
void analyse_rows(const InputColumns& input, const SpreadColumns& spreads, const Settings& settings,
                  std::uint64_t first_row_number, std::span<RowSummary> summaries,
                  unsigned threads = 0, const ModelDraws& models = {});

// The draws behind analyse_row(input, spreads, row, row_number, settings). Empty vectors when
// the row has no central result or a refused uncertainty.
RowDraws draw_row(const InputColumns& input, const SpreadColumns& spreads, std::size_t row,
                  std::uint64_t row_number, const Settings& settings,
                  const ModelDraws& models = {});

}  // namespace meltredox::uncertainty
