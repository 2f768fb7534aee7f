#include "tables/chunk.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "models/frost_1991_buffers.hpp"
#include "models/molar_masses.hpp"
#include "tables/number_text.hpp"

namespace meltredox::tables {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Below this a temperature is more likely degrees Celsius in a kelvin column than a melt.
constexpr double lowest_melt_temperature_k = 873.0;
// An analysis whose oxides and water add up outside this range is probably mistyped.
constexpr double lowest_total_wt = 90.0;
constexpr double highest_total_wt = 102.0;

bool given(const double* column, std::size_t row) {
  return column != nullptr && !std::isnan(column[row]);
}

void append(std::string& text, std::string_view part) {
  if (!text.empty()) {
    text += "; ";
  }
  text += part;
}

}  // namespace

ChunkInput ChunkInput::part(std::size_t begin, std::size_t count) const {
  const auto from = [begin](const auto* values) {
    return values != nullptr ? values + begin : nullptr;
  };
  ChunkInput out;
  out.rows = count;
  for (std::size_t f = 0; f < column.size(); ++f) {
    out.column[f] = from(column[f]);
    for (std::size_t k = 0; k < spread_kind_count; ++k) {
      out.spread[f][k] = from(spread[f][k]);
    }
  }
  out.refused = from(refused);
  out.first_row = first_row + begin;
  return out;
}

ChunkCalculator::ChunkCalculator(const TableLayout& layout, ChunkOptions options)
    : layout_(layout),
      options_(std::move(options)),
      columns_(output_columns(layout_, options_.models, options_.draws > 0)) {
  for (const OutputColumn& column : columns_) {
    if (column.quantity == OutputQuantity::monte_carlo && first_monte_carlo_column_ == 0) {
      first_monte_carlo_column_ = number_columns_;
    }
    number_columns_ += column.is_number() ? 1 : 0;
  }
  calibrations_.push_back(&models::project_model_calibration());
  for (const models::RedoxModel* model : options_.models) {
    calibrations_.push_back(models::published_model_calibration(model->name));
  }
}

void ChunkCalculator::prepare(const ChunkInput& in) {
  const std::size_t n = in.rows;
  input_ = InputColumns{};
  input_.rows = n;
  // An empty content cell is 0 wt%, as an absent column is; the library takes NaN as an error.
  const auto content = [&](Field field) -> const double* {
    const double* source = in.column[index(field)];
    const double*& taken = content_[index(field)];
    taken = source;
    if (source == nullptr || std::none_of(source, source + n, [](double x) { return x != x; })) {
      return taken;  // most columns: read where they are, not copied
    }
    std::vector<double>& out = converted_[index(field)];
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = std::isnan(source[i]) ? 0.0 : source[i];
    }
    taken = out.data();
    return taken;
  };
  for (const Field field : melt_fields()) {
    input_.*info(field).library_input().column = content(field);
  }
  // The iron and the offsets: NaN is "not given in this row", which chooses the calculation.
  for (const Field field : fields_of(Role::iron)) {
    input_.*info(field).library_input().column = in.column[index(field)];
  }

  const auto converted = [&](Field field, double (*convert)(double, Unit),
                             Unit library_unit) -> const double* {
    const double* source = in.column[index(field)];
    const Unit unit = layout_.unit_of[index(field)];
    if (source == nullptr || unit == library_unit) {
      return source;
    }
    std::vector<double>& out = converted_[index(field)];
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = convert(source[i], unit);
    }
    return out.data();
  };
  input_.temperature_k = converted(Field::temperature, to_kelvin, Unit::kelvin);
  input_.pressure_kbar = converted(Field::pressure, to_kbar, Unit::kbar);

  prepare_offsets(in);
  prepare_fraction(in);
}

void ChunkCalculator::compute(const ChunkInput& in, ChunkOutput& out) {
  compute_central(in, out);
  if (options_.draws > 0) {
    monte_carlo_columns(in, out);
  }
  calibration_columns(in, out);
}

void ChunkCalculator::compute_central(const ChunkInput& in, ChunkOutput& out) {
  const std::size_t n = in.rows;
  prepare(in);
  out.rows = n;
  if (out.into.empty()) {
    out.numbers.resize(number_columns_);
    for (std::vector<double>& column : out.numbers) {
      column.resize(n);
    }
  }
  out.status.resize(n);
  out.warning.resize(n);
  out.error.resize(n);
  problem_quantity_.resize(n);
  problem_kind_.resize(n);
  steps_.resize(n);

  ResultColumns results;
  results.status = out.status.data();
  results.problem_quantity = problem_quantity_.data();
  results.problem_kind = problem_kind_.data();
  results.newton_steps = steps_.data();
  for (std::size_t c = 0; c < number_columns_; ++c) {
    double* column = out.column(c);
    if (const ResultQuantity* result = columns_[c].result) {
      results.*result->values = column;
    } else {
      // Not the library's: NaN where the columns after it give nothing. The library writes
      // every row of its own, NaN where a row has no result.
      std::fill(column, column + n, nan);
    }
  }
  calculate_columns(input_, results, options_.threads);
  out.zero_fraction_rows = zero_fraction_rows_;
  describe_rows(in, out);
  model_columns(in, out);
}

void ChunkCalculator::describe_rows(const ChunkInput& in, ChunkOutput& out) {
  const auto label = [&](Field field) {
    const std::size_t column = layout_.column_of[index(field)];
    return column == TableLayout::absent ? std::string() : column_label(layout_, column) + ": ";
  };
  const auto refuse = [&](std::size_t row, std::string reason) {
    out.status[row] = Status::invalid_input;
    out.error[row] = std::move(reason);
    for (std::size_t c = 0; c < number_columns_; ++c) {
      out.column(c)[row] = nan;
    }
  };

  // The contents a row's total adds up, and the required oxides whose empty cells are 0.
  std::array<const double*, field_count> contents{};
  std::size_t content_count = 0;
  for (const Field content : melt_fields()) {
    if (in.column[index(content)] != nullptr) {
      contents[content_count++] = content_[index(content)];
    }
  }
  std::array<std::pair<Field, const double*>, field_count> required{};
  std::size_t required_count = 0;
  for (const Field oxide : fields_of(Role::required_oxide)) {
    if (in.column[index(oxide)] != nullptr) {
      required[required_count++] = {oxide, in.column[index(oxide)]};
    }
  }
  const bool offsets_may_clash = offset_fields_.size() >= 2;

  for (std::size_t i = 0; i < out.rows; ++i) {
    out.warning[i].clear();
    out.error[i].clear();
    if (in.refused != nullptr && in.refused[i] != 0) {
      refuse(i, {});
      continue;
    }
    if (std::string clash = offsets_may_clash ? offset_clash(in, i) : std::string();
        !clash.empty()) {
      refuse(i, std::move(clash));
      continue;
    }
    const bool offset_row = given(input_.offset, i);
    if (!has_results(out.status[i])) {
      const Problem problem{problem_quantity_[i], problem_kind_[i]};
      Field field = field_of(problem.quantity, offset_field(i));
      std::string reason;
      if (problem.kind == ProblemKind::missing) {
        if (problem.quantity == Quantity::temperature) {
          reason = "the temperature is empty";
        } else if (problem.quantity == Quantity::pressure) {
          reason = "the pressure is empty";
        } else if (problem.quantity == Quantity::feot) {
          reason = offset_row ? "FeOT is empty: a row with an offset takes its iron from FeOT"
                              : "FeOT is empty: Fe3+/ΣFe needs the total iron";
        } else {
          reason =
              std::string(field_name(field)) + " is empty: the oxygen fugacity needs Fe2O3 and FeO";
        }
      } else {
        reason = describe(problem);
      }
      explain_refusal(in, i, field, reason);
      if (problem.kind == ProblemKind::result_not_finite) {
        // The usual cause: a content no melt can have.
        for (const Field content : melt_fields()) {
          if (in.column[index(content)] != nullptr && content_[index(content)][i] > 100.0) {
            reason += " (" + std::string(field_name(content)) + " is " +
                      number_text(content_[index(content)][i]) + " wt%, above 100)";
            break;
          }
        }
      }
      const bool names_column = problem.quantity != Quantity::none || field == Field::fe3_fet;
      refuse(i, (names_column ? label(field) : std::string()) + reason);
      continue;
    }

    std::string& warning = out.warning[i];
    if (out.status[i] == Status::step_limit) {
      append(warning,
             "the polymerisation solve stopped at its step limit: the results are doubtful");
    } else if (out.status[i] == Status::vanishing_derivative) {
      append(warning,
             "the polymerisation solve met a vanishing derivative: the results are doubtful");
    }
    const double t = input_.temperature_k[i];
    if (t < lowest_melt_temperature_k) {
      const bool kelvin_column = layout_.unit_of[index(Field::temperature)] == Unit::kelvin;
      append(warning, "T = " + number_text(t, 6) + " K is below " +
                          number_text(lowest_melt_temperature_k) + " K" +
                          (kelvin_column ? ": typed in °C in a kelvin column?" : ""));
    }
    double total = 0.0;  // an absent content adds 0, which changes no sum
    for (std::size_t k = 0; k < content_count; ++k) {
      total += contents[k][i];
    }
    if (offset_row || given(input_.fe3_fet, i)) {
      total += input_.feot_wt[i];
    } else {
      total += input_.fe2o3_wt[i] + input_.feo_wt[i];
    }
    if (!(total >= lowest_total_wt && total <= highest_total_wt)) {
      append(warning, "the oxides and water add up to " + number_text(total, 4) + " wt%, outside " +
                          number_text(lowest_total_wt) + "-" + number_text(highest_total_wt));
    }
    for (std::size_t k = 0; k < required_count; ++k) {
      if (std::isnan(required[k].second[i])) {
        append(warning, std::string(field_name(required[k].first)) + " is empty: taken as 0");
      }
    }
    if (offset_row && given(input_.fe3_fet, i)) {
      append(warning, "Fe3_FeT is not used: the row's offset decides its oxygen fugacity");
    }
    plausibility_warnings(in, i, offset_row, warning);
  }
}

void ChunkCalculator::model_columns(const ChunkInput& in, ChunkOutput& out) {
  std::size_t c = 0;
  const double* log_fo2 = nullptr;
  for (std::size_t k = 0; k < number_columns_; ++k) {
    if (columns_[k].holds(&Result::log_fo2)) {
      log_fo2 = out.column(k);
    }
  }
  const auto content = [&](Field field, std::size_t row) {
    return in.column[index(field)] == nullptr ? 0.0 : content_[index(field)][row];
  };
  for (const OutputColumn& column : columns_) {
    if (!column.is_number()) {
      break;
    }
    double* values = out.column(c++);
    const OutputQuantity q = column.quantity;
    if (q != OutputQuantity::delta_qfm_frost91 && q != OutputQuantity::delta_nno_frost91 &&
        q != OutputQuantity::model_fe3_fet && q != OutputQuantity::model_log_fo2 &&
        q != OutputQuantity::model_delta_qfm_frost91) {
      continue;
    }
    for (std::size_t i = 0; i < out.rows; ++i) {
      if (!has_results(out.status[i])) {
        continue;
      }
      const double t = input_.temperature_k[i];
      const double p = input_.pressure_kbar[i];
      if (q == OutputQuantity::delta_qfm_frost91) {
        values[i] = log_fo2[i] - models::log_fo2_qfm_frost91(t, p);
        continue;
      }
      if (q == OutputQuantity::delta_nno_frost91) {
        values[i] = log_fo2[i] - models::log_fo2_nno_frost91(t, p);
        continue;
      }
      const bool offset_row = given(input_.offset, i);
      const bool fraction_row = !offset_row && given(input_.fe3_fet, i);
      const double feot = (offset_row || fraction_row)
                              ? input_.feot_wt[i]
                              : models::total_iron_as_feo(input_.fe2o3_wt[i], input_.feo_wt[i]);
      const models::AnhydrousMelt melt{content(Field::sio2, i),  content(Field::tio2, i),
                                       content(Field::al2o3, i), feot,
                                       content(Field::mno, i),   content(Field::mgo, i),
                                       content(Field::cao, i),   content(Field::na2o, i),
                                       content(Field::k2o, i),   content(Field::p2o5, i)};
      if (q == OutputQuantity::model_fe3_fet) {
        if (offset_row) {
          values[i] = column.model->ferric_fraction(melt, t, p, log_fo2[i]);
        }
        continue;
      }
      if (offset_row) {
        continue;
      }
      double fraction;
      if (fraction_row) {
        fraction = input_.fe3_fet[i];
      } else {
        const double ferric = input_.fe2o3_wt[i] * 2.0 / models::molar_mass::fe2o3;
        const double ferrous = input_.feo_wt[i] / models::molar_mass::feo;
        fraction = ferric / (ferric + ferrous);
      }
      const double model_log_fo2 = column.model->log_fo2(melt, t, p, fraction);
      values[i] = q == OutputQuantity::model_log_fo2
                      ? model_log_fo2
                      : model_log_fo2 - models::log_fo2_qfm_frost91(t, p);
    }
  }
}

ChunkOutput compute_chunk(const TableLayout& layout, const ChunkInput& input,
                          const ChunkOptions& options) {
  ChunkCalculator calculator(layout, options);
  ChunkOutput output;
  calculator.compute(input, output);
  return output;
}

}  // namespace meltredox::tables
