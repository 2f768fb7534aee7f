/*
 * Finds which domain of model errors applies to a row, for the project's model and for each
 * published model chosen, and turns the choices into a warning text and into percentiles of the
 * results. row_model_errors makes the choices; model_error_intervals calls it, while
 * append_fallback_warning is given its result. Published models keep the index m they have in
 * context.options.models throughout. Rows are of two kinds, told apart by offset_row: in one the
 * iron split is the result, in the other the fugacity.
 */
#include "tables/model_errors.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "tables/chunk.hpp"
#include "uncertainty/model_draws.hpp"

namespace meltredox::tables {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double at(const double* column, std::size_t row) {
  // A column that is absent reads as NaN, which carries on through the arithmetic and ends up as
  // "not known" in the warning.
  return column != nullptr ? column[row] : nan;
}

}  // namespace

RowModelErrors row_model_errors(const ChunkContext& context, const PreparedChunk& chunk,
                                const ChunkOutput& out, std::size_t row) {
  RowModelErrors errors;
  const double delta_nno = at(context.result_column(out, &Result::delta_nno), row);
  const double log_fo2 = at(context.result_column(out, &Result::log_fo2), row);
  const InputColumns& library = chunk.input();
  models::CalibrationPoint point{chunk.melt(row), chunk.content(Field::h2o, row),
                                 library.temperature_k[row], library.pressure_kbar[row], delta_nno};
  // The point is captured by reference, so the loop below can change its delta_nno and each choice
  // is judged on the value current at the call.
  const auto choose = [&point](const models::ModelErrorTable& table,
                               const models::Calibration& calibration) {
    return models::model_error_domain(table, !models::outside_calibration(calibration, point),
                                      point.delta_nno);
  };
  errors.own = choose(*models::find_model_error(models::project_model_name),
                      models::project_model_calibration());
  errors.own_delta_nno = delta_nno;
  const std::vector<const models::RedoxModel*>& models = context.options.models;
  for (std::size_t m = 0; m < models.size(); ++m) {
    const models::ModelErrorTable* table = models::find_model_error(models[m]->name);
    const models::Calibration* calibration = models::published_model_calibration(models[m]->name);
    // A model passed over here keeps the entry RowModelErrors starts with; the functions below
    // skip a choice whose domain is null.
    if (table == nullptr || calibration == nullptr) {
      continue;
    }
    // A row that gives its iron is judged at the fO2 the model itself gives it.
    point.delta_nno =
        chunk.offset_row(row)
            ? delta_nno
            : at(context.model_column(out, models[m], OutputQuantity::model_log_fo2), row) -
                  (log_fo2 - delta_nno);
    // For a row that gives its iron, log_fo2 - delta_nno is the NNO buffer at the row's
    // conditions. With log fO2 -8.0 and an offset of 0.5 the buffer is -8.5, so a model's own -7.8
    // is judged at an offset of 0.7.
    errors.models[m] = choose(*table, *calibration);
    // Kept beside the choice so that the warning can tell an unknown fugacity from a domain with
    // too few experiments.
    errors.delta_nno[m] = point.delta_nno;
  }
  return errors;
}

void append_fallback_warning(const ChunkContext& context, const RowModelErrors& errors,
                             std::string& warning) {
  std::string too_few;
  std::string unknown;
  const auto add = [&](std::string_view model, const models::ModelErrorChoice& choice,
                       double delta_nno) {
    // Only a choice that fell back to a wider domain is worth a warning; one without a domain has
    // no model error at all.
    if (choice.domain == nullptr || !choice.fell_back) {
      return;
    }
    // A NaN offset could not choose a domain, so the model goes in the list for an unknown fO2;
    // otherwise the row's own domain had too few experiments.
    std::string& list = std::isnan(delta_nno) ? unknown : too_few;
    list += list.empty() ? "" : ", ";
    list += model;
    list += " (";
    list += choice.domain->description;
    list += ")";
  };
  add(models::project_model_name, errors.own, errors.own_delta_nno);
  for (std::size_t m = 0; m < context.options.models.size(); ++m) {
    add(context.options.models[m]->name, errors.models[m], errors.delta_nno[m]);
  }
  // Models are grouped by reason, so each reason is written once with its models after it. An
  // empty list adds nothing, and text already in `warning` is kept and separated by "; ".
  for (const auto& [list, why] :
       {std::pair{&too_few, "too few experiments in the row's own"},
        std::pair{&unknown, "the row's fO2, which chooses it, not known"}}) {
    if (!list->empty()) {
      warning += warning.empty() ? "" : "; ";
      warning += "model error drawn from a wider domain, ";
      warning += why;
      warning += ": ";
      warning += *list;
    }
  }
}

std::vector<ModelErrorInterval> model_error_intervals(const ChunkContext& context,
                                                      const PreparedChunk& chunk,
                                                      const ChunkOutput& out, std::size_t row) {
  std::vector<ModelErrorInterval> intervals;
  if (out.failed(row)) {
    return intervals;
  }
  const RowModelErrors errors = row_model_errors(context, chunk, out, row);
  // True for a row given by its fugacity, whose result is an iron fraction; false for one that
  // gives its iron, whose result is a fugacity.
  const bool split = chunk.offset_row(row);
  // The truth is the model's log10(Fe3+/Fe2+) minus r: its low end is the value less r's high
  // quantile. A fugacity's truth moves the other way, by 4 r for this model.
  const auto interval = [](std::string_view model, const models::ModelErrorChoice& choice,
                           auto&& value_at) {
    // The domain is dereferenced here, so the loop over the published models tests it for null
    // before calling.
    const models::ModelErrorQuantiles q = models::model_error_quantiles(*choice.domain);
    return ModelErrorInterval{model,
                              value_at(q.p97_5),
                              value_at(q.p84),
                              value_at(q.p50),
                              value_at(q.p16),
                              value_at(q.p2_5),
                              choice.domain->description,
                              choice.fell_back};
  };
  if (split) {
    const double fraction = at(context.result_column(out, &Result::fe3_fet), row);
    intervals.push_back(interval(models::project_model_name, errors.own, [&](double r) {
      return uncertainty::shifted_fraction(fraction, r);
    }));
  } else {
    const double log_fo2 = at(context.result_column(out, &Result::log_fo2), row);
    // Here the lambda has filled the ends in reverse. With log fO2 -8 and r between -0.1 and 0.1,
    // p2_5 starts as -7.6 and p97_5 as -8.4, and the swaps put them in ascending order. The median
    // stays where it is.
    ModelErrorInterval own = interval(models::project_model_name, errors.own,
                                      [&](double r) { return log_fo2 + 4.0 * r; });
    // The fugacity grows with r: its percentiles in their own order.
    std::swap(own.p2_5, own.p97_5);
    std::swap(own.p16, own.p84);
    intervals.push_back(own);
  }
  const InputColumns& library = chunk.input();
  for (std::size_t m = 0; m < context.options.models.size(); ++m) {
    const models::RedoxModel* model = context.options.models[m];
    // The result may therefore be shorter than the list of models, so an interval is matched by
    // its model name, not by its position.
    if (errors.models[m].domain == nullptr) {
      continue;
    }
    if (split) {
      const double fraction =
          at(context.model_column(out, model, OutputQuantity::model_fe3_fet), row);
      intervals.push_back(interval(model->name, errors.models[m], [&](double r) {
        return uncertainty::shifted_fraction(fraction, r);
      }));
    } else {
      // The factor 4 holds for the project's model only, so a published model is evaluated anew at
      // each of the five quantiles of r, from the row's melt, temperature, pressure and iron
      // fraction.
      const uncertainty::DrawnMelt melt{chunk.melt(row), library.temperature_k[row],
                                        library.pressure_kbar[row], chunk.model_fraction(row)};
      ModelErrorInterval fugacity = interval(model->name, errors.models[m], [&](double r) {
        return uncertainty::published_result(*model, melt, false, nan, r);
      });
      // As for the project's model, the fugacity rises with r, so the ends change places.
      std::swap(fugacity.p2_5, fugacity.p97_5);
      std::swap(fugacity.p16, fugacity.p84);
      intervals.push_back(fugacity);
    }
  }
  return intervals;
}

}  // namespace meltredox::tables
