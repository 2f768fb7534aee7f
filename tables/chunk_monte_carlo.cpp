// The Monte Carlo part of a chunk: the table's uncertainty columns brought to the library's
// units and drawn by the uncertainty layer, each row's statistics set into its columns.

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "tables/chunk.hpp"
#include "tables/model_errors.hpp"
#include "uncertainty/random_streams.hpp"

namespace meltredox::tables {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using uncertainty::Input;

// The input of the uncertainty layer that a field's uncertainty varies.
Input input_of(Field field) {
  return info(field).input();
}

bool nonzero(double value) {
  return !std::isnan(value) && value != 0.0;
}

constexpr SpreadKind kinds[] = {SpreadKind::absolute, SpreadKind::relative};

// A row numbered beyond the rows whose random numbers are kept apart would repeat an earlier
// row's draws: it gets none. Only a part of a table given a first row near the limit has such
// rows; without draws the number does not matter.
bool beyond_draws(const ChunkInput& in, std::size_t row) {
  return in.first_row >= uncertainty::row_number_limit ||
         row >= uncertainty::row_number_limit - in.first_row;
}

std::string beyond_draws_reason(std::uint64_t number) {
  return "the row's number in the table, " + std::to_string(number) + ", is beyond the " +
         std::to_string(uncertainty::row_number_limit) +
         " rows whose Monte Carlo draws are kept apart: no draws for it (a smaller first row?)";
}

}  // namespace

const InputColumns& DrawStage::prepare(const ChunkContext& context, const ChunkInput& in,
                                       const PreparedChunk& chunk, const ChunkOutput& out) {
  const std::size_t n = in.rows;
  const TableLayout& layout = context.layout;
  const InputColumns& library = chunk.input();
  spreads_ = {};
  // Each uncertainty in the library's unit, and only where the row gives its value: an empty
  // cell is no value to vary (an empty oxide cell is computed as 0 wt%, but was not analysed).
  const auto convert = [&](Field field, SpreadKind kind) -> std::vector<double>* {
    const double* source = in.spread[index(field)][index(kind)];
    if (source == nullptr) {
      return nullptr;
    }
    // A Fe3+/ΣFe of 0 is no value, as in the central calculation.
    const double* value = field == Field::fe3_fet ? library.fe3_fet : in.column[index(field)];
    const Unit unit = layout.spread_of[index(field)][index(kind)].unit;
    const bool to_library_unit = field == Field::pressure && kind == SpreadKind::absolute;
    std::vector<double>& converted = spread_values_[index(field)][index(kind)];
    converted.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (value == nullptr || std::isnan(value[i])) {
        converted[i] = nan;
      } else {
        converted[i] = to_library_unit ? to_kbar(source[i], unit) : source[i];
      }
    }
    return &converted;
  };
  for (const Field field : all_fields) {
    if (info(field).role == Role::offset) {
      continue;
    }
    uncertainty::Spread& spread = spreads_[input_of(field)];
    if (const std::vector<double>* sd = convert(field, SpreadKind::absolute)) {
      spread.sd = sd->data();
    }
    if (const std::vector<double>* sd_pct = convert(field, SpreadKind::relative)) {
      spread.sd_pct = sd_pct->data();
    }
  }

  // A percentage of a Celsius temperature is not that percentage of the kelvin value the
  // library varies: it becomes an absolute sd, the same in K as in °C. Where the row gives an
  // absolute sd too, both go to the library, which refuses the row.
  const TableLayout::Spread& relative_t =
      layout.spread_of[index(Field::temperature)][index(SpreadKind::relative)];
  if (spreads_[Input::temperature].sd_pct != nullptr && relative_t.unit == Unit::celsius) {
    const double* value = in.column[index(Field::temperature)];
    const bool kelvin_column = layout.unit_of[index(Field::temperature)] == Unit::kelvin;
    std::vector<double>& pct = spread_values_[index(Field::temperature)][1];
    std::vector<double>& sd = spread_values_[index(Field::temperature)][0];
    if (spreads_[Input::temperature].sd == nullptr) {
      sd.assign(n, nan);
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!nonzero(pct[i]) || nonzero(sd[i])) {
        continue;  // nothing relative, or both: left to the library as they are
      }
      const double celsius = kelvin_column ? value[i] - 273.15 : value[i];
      sd[i] = std::isfinite(pct[i]) ? std::abs(celsius) * pct[i] / 100.0 : pct[i];
      pct[i] = nan;
    }
    spreads_[Input::temperature].sd = sd.data();
  }

  // The offset's uncertainty is that of the column the row's offset comes from.
  if (chunk.converts_offsets()) {
    // Per row the uncertainty of its own offset column. The library's offset is that column's
    // value shifted by buffers, so an absolute one carries over; a relative one is a percentage
    // of the value as typed, and becomes the absolute one it is (both given: left to the
    // library, which refuses the row).
    std::vector<double>& sd = offset_spread_[index(SpreadKind::absolute)];
    std::vector<double>& sd_pct = offset_spread_[index(SpreadKind::relative)];
    sd.assign(n, nan);
    sd_pct.assign(n, nan);
    bool any = false;
    const std::vector<Field>& offset_fields = chunk.offset_fields();
    for (std::size_t k = 0; k < offset_fields.size(); ++k) {
      const Field field = offset_fields[k];
      const std::vector<double>* absolute = convert(field, SpreadKind::absolute);
      const std::vector<double>* relative = convert(field, SpreadKind::relative);
      if (absolute == nullptr && relative == nullptr) {
        continue;
      }
      any = true;
      const bool library_offset = field == Field::dnno || field == Field::dfmq;
      const double* value = in.column[index(field)];
      for (std::size_t i = 0; i < n; ++i) {
        if (chunk.offset_index(i) != k) {
          continue;
        }
        sd[i] = absolute != nullptr ? (*absolute)[i] : nan;
        sd_pct[i] = relative != nullptr ? (*relative)[i] : nan;
        if (!library_offset && nonzero(sd_pct[i]) && !nonzero(sd[i])) {
          sd[i] = std::isfinite(sd_pct[i]) ? std::abs(value[i]) * sd_pct[i] / 100.0 : sd_pct[i];
          sd_pct[i] = nan;
        }
      }
    }
    spreads_[Input::offset].sd = any ? sd.data() : nullptr;
    spreads_[Input::offset].sd_pct = any ? sd_pct.data() : nullptr;
  } else {
    const bool both_buffers = library.buffers != nullptr;
    const Field single = in.column[index(Field::dnno)] != nullptr ? Field::dnno : Field::dfmq;
    for (const SpreadKind kind : kinds) {
      const std::vector<double>* nno = convert(Field::dnno, kind);
      const std::vector<double>* fmq = convert(Field::dfmq, kind);
      const std::vector<double>* chosen = single == Field::dnno ? nno : fmq;
      const double* column = chosen != nullptr ? chosen->data() : nullptr;
      if (both_buffers && (nno != nullptr || fmq != nullptr)) {
        std::vector<double>& per_row = offset_spread_[index(kind)];
        per_row.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
          const std::vector<double>* of_row = library.buffers[i] == Buffer::NNO ? nno : fmq;
          per_row[i] = of_row != nullptr ? (*of_row)[i] : nan;
        }
        column = per_row.data();
      }
      (kind == SpreadKind::absolute ? spreads_[Input::offset].sd : spreads_[Input::offset].sd_pct) =
          column;
    }
  }

  // Rows already refused are not drawn: without a temperature they have no central result.
  drawn_input_ = library;
  drawn_temperature_.assign(library.temperature_k, library.temperature_k + n);
  for (std::size_t i = 0; i < n; ++i) {
    if (out.failed(i) || beyond_draws(in, i)) {
      drawn_temperature_[i] = nan;
    }
  }
  drawn_input_.temperature_k = drawn_temperature_.data();
  return drawn_input_;
}

namespace {

// The first of the seven statistics columns of a published model's output, or absent.
std::size_t model_columns(const ChunkContext& context, const models::RedoxModel* model,
                          uncertainty::Output output) {
  for (std::size_t c = 0; c < context.number_columns; ++c) {
    const OutputColumn& column = *context.numbers[c];
    if (column.quantity == OutputQuantity::model_monte_carlo && column.model == model &&
        column.mc_output == output) {
      return c;
    }
  }
  return TableLayout::absent;
}

}  // namespace

const uncertainty::ModelDraws& DrawStage::model_draws(const ChunkContext& context,
                                                      const PreparedChunk& chunk,
                                                      ChunkOutput& out) {
  const std::size_t n = chunk.rows();
  const std::vector<const models::RedoxModel*>& models = context.options.models;
  model_draws_ = {};
  model_draws_.models = models;
  if (!context.options.model_error) {
    return model_draws_;
  }
  own_error_.assign(n, nullptr);
  for (std::size_t m = 0; m < models.size(); ++m) {
    model_error_[m].assign(n, nullptr);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (out.failed(i)) {
      continue;
    }
    const RowModelErrors errors = row_model_errors(context, chunk, out, i);
    own_error_[i] = errors.own.domain;
    for (std::size_t m = 0; m < models.size(); ++m) {
      model_error_[m][i] = errors.models[m].domain;
    }
    append_fallback_warning(context, errors, out.warning[i]);
  }
  model_draws_.own_error = own_error_.data();
  for (std::size_t m = 0; m < models.size(); ++m) {
    model_draws_.model_error[m] = model_error_[m].data();
  }
  return model_draws_;
}

void DrawStage::run(const ChunkContext& context, const ChunkInput& in, const PreparedChunk& chunk,
                    ChunkOutput& out) {
  const InputColumns& drawn = prepare(context, in, chunk, out);
  summaries_.resize(in.rows);
  const uncertainty::ModelDraws& extra = model_draws(context, chunk, out);
  uncertainty::analyse_rows(drawn, spreads_, {context.options.draws, context.options.seed},
                            in.first_row, summaries_, context.options.threads, extra);
  // Each published model's statistics columns: of its Fe3+/ΣFe, of its log fO2.
  const std::vector<const models::RedoxModel*>& models = context.options.models;
  std::array<std::size_t, models::published_model_count> fraction_columns{};
  std::array<std::size_t, models::published_model_count> log_fo2_columns{};
  for (std::size_t m = 0; m < models.size(); ++m) {
    fraction_columns[m] = model_columns(context, models[m], uncertainty::Output::fe3_fet);
    log_fo2_columns[m] = model_columns(context, models[m], uncertainty::Output::log_fo2);
  }
  for (std::size_t i = 0; i < in.rows; ++i) {
    const uncertainty::RowSummary& summary = summaries_[i];
    if (!out.failed(i) && beyond_draws(in, i)) {
      refuse_row(context, i, beyond_draws_reason(in.first_row + i), out);
      continue;
    }
    if (out.failed(i) || summary.outcome == uncertainty::RowOutcome::no_central_result) {
      continue;
    }
    if (summary.outcome == uncertainty::RowOutcome::invalid_spread) {
      refuse_spread(context, in, chunk, i, summary, out);
      continue;
    }
    const auto cells = uncertainty::summary_cells(summary);
    for (std::size_t k = 0; k < cells.size(); ++k) {
      out.column(context.first_monte_carlo_column + k)[i] = cells[k];
    }
    for (std::size_t m = 0; m < models.size(); ++m) {
      const std::size_t first = chunk.offset_row(i) ? fraction_columns[m] : log_fo2_columns[m];
      for (std::size_t k = 0; first != TableLayout::absent && k < uncertainty::statistic_count;
           ++k) {
        out.column(first + k)[i] = summary.model_statistics[m][k];
      }
    }
    if (summary.failed > 0) {
      std::string& warning = out.warning[i];
      warning += (warning.empty() ? "" : "; ") + std::to_string(summary.failed) + " of " +
                 std::to_string(summary.draws) +
                 " Monte Carlo draws gave no result and are left out of the statistics";
    }
  }
}

void DrawStage::refuse_spread(const ChunkContext& context, const ChunkInput& in,
                              const PreparedChunk& chunk, std::size_t row,
                              const uncertainty::RowSummary& summary, ChunkOutput& out) const {
  const TableLayout& layout = context.layout;
  Field field = Field::sio2;
  for (const Field f : all_fields) {
    if (info(f).role != Role::offset && input_of(f) == summary.spread_input) {
      field = f;
    }
  }
  if (summary.spread_input == Input::offset) {
    field = chunk.offset_field(row);
  }
  // The columns that give the refused uncertainty in this row.
  std::string columns;
  for (const bool only_given : {true, false}) {
    for (const SpreadKind kind : kinds) {
      const double* cells = in.spread[index(field)][index(kind)];
      if (cells != nullptr && (!only_given || nonzero(cells[row]))) {
        const std::size_t column = layout.spread_of[index(field)][index(kind)].column;
        columns += (columns.empty() ? "" : " and ") + column_label(layout, column);
      }
    }
    if (!columns.empty()) {
      break;
    }
  }
  std::string reason = columns + ": the uncertainty of " + std::string(field_name(field));
  switch (summary.spread_problem) {
    case uncertainty::SpreadProblem::negative:
      reason += " is negative";
      break;
    case uncertainty::SpreadProblem::not_finite:
      reason += " is not finite";
      break;
    case uncertainty::SpreadProblem::both_given:
    case uncertainty::SpreadProblem::none:
      reason += " is given both as an absolute and as a relative one: keep one";
      break;
  }
  refuse_row(context, row, std::move(reason), out);
}

uncertainty::RowDraws DrawStage::draw_row(const ChunkContext& context, const ChunkInput& in,
                                          const PreparedChunk& chunk, std::size_t row,
                                          ChunkOutput& out) {
  const uncertainty::Settings settings{context.options.draws, context.options.seed};
  if (!out.failed(row) && beyond_draws(in, row)) {
    refuse_row(context, row, beyond_draws_reason(in.first_row + row), out);
  }
  if (out.failed(row)) {
    return {};
  }
  const InputColumns& drawn = prepare(context, in, chunk, out);
  const std::uint64_t number = in.first_row + row;
  // One draw says whether the row's uncertainties are accepted.
  const uncertainty::RowSummary check =
      uncertainty::analyse_row(drawn, spreads_, row, number, {1, settings.seed});
  if (check.outcome == uncertainty::RowOutcome::invalid_spread) {
    refuse_spread(context, in, chunk, row, check, out);
    return {};
  }
  const uncertainty::ModelDraws& extra = model_draws(context, chunk, out);
  return uncertainty::draw_row(drawn, spreads_, row, number, settings, extra);
}

}  // namespace meltredox::tables
