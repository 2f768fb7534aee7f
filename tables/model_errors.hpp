#pragma once

// Each model's own error for a row of a chunk: the domain of the experiments it is drawn from
// (the row's side of the model's calibration, crossed with its band of ΔNNO), and the intervals
// that error alone gives the model's result, with no draws.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "models/model_error.hpp"
#include "models/redox_models.hpp"
#include "tables/chunk_stages.hpp"

namespace meltredox::tables {

// This model's name beside the published models' ("Moretti2005"), as the tables name it.
using models::project_model_name;

// The domain of this model's error in a row, and of each published model's (in the options'
// order); a null domain where a model has no table. Judged at the row's ΔNNO: its given fO2,
// or, for a row that gives its iron, the fO2 each model itself computes of it.
struct RowModelErrors {
  models::ModelErrorChoice own{nullptr, false};
  double own_delta_nno = 0.0;
  std::array<models::ModelErrorChoice, models::published_model_count> models{};
  std::array<double, models::published_model_count> delta_nno{};
};

// For a row with a result (ChunkOutput::failed false), after the published models' stage.
RowModelErrors row_model_errors(const ChunkContext& context, const PreparedChunk& chunk,
                                const ChunkOutput& output, std::size_t row);

// "model error drawn from a wider domain, too few experiments in the row's own: Borisov18
// (outside its calibration, every DNNO)", appended to `warning` when a domain fell back.
void append_fallback_warning(const ChunkContext& context, const RowModelErrors& errors,
                             std::string& warning);

// The interval of a model's result that its own error alone gives a row: of Fe3+/ΣFe for a
// row with an offset, of log fO2 for the others; NaN where the model gives the row no result.
struct ModelErrorInterval {
  std::string_view model;  // Moretti2005, KC91, ...
  double p2_5, p16, p50, p84, p97_5;
  std::string_view domain;  // "outside its calibration, DNNO -1 to +3"
  bool fell_back;
};

// This model's interval first, then each published model's, for a row with a result.
std::vector<ModelErrorInterval> model_error_intervals(const ChunkContext& context,
                                                      const PreparedChunk& chunk,
                                                      const ChunkOutput& output, std::size_t row);

}  // namespace meltredox::tables
