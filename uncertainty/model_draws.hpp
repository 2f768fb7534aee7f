#pragma once

// What a row's draws hold beside its analytical uncertainties: each model's own error, drawn
// from the residuals of the experiments (models/model_error.hpp), and the published models'
// results for the same drawn inputs.
//
// The error r of a model is log10(Fe3+/Fe2+) calculated − measured; a draw of the truth is the
// model's log10(Fe3+/Fe2+) minus a drawn r. At an imposed fO2 that shifts the ratio, and the
// Fe3+/ΣFe, Fe2O3 and FeO that follow from it; from a measured iron split it gives the fO2 at
// which the model's ratio, shifted by r, equals the measured one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <meltredox/result.hpp>
#include <span>

#include "models/anhydrous_melt.hpp"
#include "models/model_error.hpp"
#include "models/redox_models.hpp"
#include "uncertainty/input_spreads.hpp"
#include "uncertainty/random_streams.hpp"

namespace meltredox::uncertainty {

// The random streams of the models' own errors are numbered down from the last, the inputs' up
// from the first, so that a new input takes a stream that no model's error has: this model's
// the last, then each published model's by its place in models::redox_models(), whatever models
// a run sets beside it and in whatever order.
inline constexpr unsigned own_error_stream = stream_count - 1;
constexpr unsigned published_error_stream(std::size_t model_index) {
  return own_error_stream - 1 - static_cast<unsigned>(model_index);
}
static_assert(published_error_stream(models::published_model_count - 1) >= input_count,
              "the models' error streams clash with the inputs'");

// The models' part of a chunk's draws.
struct ModelDraws {
  // Per row the domain of this model's own error; null (the column, or a row's entry): none
  // drawn, the draws are the analytical ones alone.
  const models::ModelErrorDomain* const* own_error = nullptr;
  // The published models whose results are drawn beside this model's, and per row the domain of
  // each one's own error (null: none drawn).
  std::span<const models::RedoxModel* const> models;
  std::array<const models::ModelErrorDomain* const*, models::published_model_count> model_error{};

  const models::ModelErrorDomain* own_at(std::size_t row) const {
    return own_error != nullptr ? own_error[row] : nullptr;
  }
  const models::ModelErrorDomain* model_at(std::size_t model, std::size_t row) const {
    return model_error[model] != nullptr ? model_error[model][row] : nullptr;
  }
};

// The model's own error of draw `draw`: the domain's inverse distribution of one uniform of the
// stream, the stream's first.
double drawn_error(const models::ModelErrorDomain& domain, std::uint64_t seed,
                   std::uint64_t row_number, unsigned stream, std::uint32_t draw);

// This model's result shifted by its own error r: for an iron split (`total_iron`, its FeOT)
// the Fe2+/Fe3+ ratio times 10^r, with Fe3+/ΣFe, Fe2O3 and FeO from it (the split's own weights
// 80 and 72); for a fugacity from the iron, log fO2 + 4 r (the fourth root of fO2 in the redox
// relation) and the offsets with it.
Result shifted(const Result& result, bool iron_split, double total_iron, double residual);

// A Fe3+/ΣFe whose log10(Fe3+/Fe2+) is that of `fraction` minus r.
double shifted_fraction(double fraction, double residual);

// The melt of a draw as the published models take it, and its iron.
struct DrawnMelt {
  models::AnhydrousMelt melt;
  double temperature_k;
  double pressure_kbar;
  double fraction;  // Fe3+/ΣFe given or of Fe2O3 and FeO; NaN for an iron split
};
// From the values each input took in a draw (NaN: not given; a content not given is 0).
DrawnMelt drawn_melt(const std::array<double, input_count>& values, bool iron_split);

// A published model's result of a draw: its Fe3+/ΣFe at `log_fo2` for an iron split, its log
// fO2 of the melt's Fe3+/ΣFe otherwise, with its own error r drawn into it.
double published_result(const models::RedoxModel& model, const DrawnMelt& melt, bool iron_split,
                        double log_fo2, double residual);

}  // namespace meltredox::uncertainty
