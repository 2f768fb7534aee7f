/*
 * Picks the error distribution that applies to a model at a given point and draws residuals or
 * summary quantiles from it. A point is first classed as inside or outside the model's calibration
 * and by its fO2 band, which together select a domain of the model's table. Each domain holds
 * quantiles on a uniform probability grid, and residuals are interpolated between them.
 */
#include "models/model_error.hpp"

#include <cmath>
#include <limits>

#include "models/ignoring_case.hpp"

namespace meltredox::models {

namespace {

constexpr std::size_t last_point = model_error_grid_points - 1;

const ModelErrorDomain* find_domain(const ModelErrorTable& table, CalibrationSide side,
                                    FugacityBand band) {
  for (const ModelErrorDomain& domain : table.domains) {
    if (domain.side == side && domain.band == band) {
      return &domain;
    }
  }
  return nullptr;
}

// The published lookup skips the project's own model, so that one is resolved first.
const Calibration* calibration_of(std::string_view model) {
  if (equal_ignoring_case(model, project_model_name)) {
    return &project_model_calibration();
  }
  return published_model_calibration(model);
}

}  // namespace

const ModelErrorTable* find_model_error(std::string_view model) {
  for (const ModelErrorTable& table : model_error_data().tables) {
    if (equal_ignoring_case(table.model, model)) {
      return &table;
    }
  }
  return nullptr;
}

FugacityBand fugacity_band(double delta_nno) {
  const ModelErrorData& data = model_error_data();
  // NaN must be caught first: both comparisons below would be false and class an unknown fO2 as
  // oxidised.
  if (std::isnan(delta_nno)) {
    return FugacityBand::any;
  }
  if (delta_nno < data.reduced_below) {
    return FugacityBand::reduced;
  }
  // Each threshold belongs to the band above it.
  return delta_nno < data.oxidised_from ? FugacityBand::middle : FugacityBand::oxidised;
}

// Tries the exact side and band, then the whole side, then the table's last domain. The flag is
// false only for an exact band match, so an unknown fO2 also sets it. The returned pointer refers
// to an element of table.domains, which must not be empty.
ModelErrorChoice model_error_domain(const ModelErrorTable& table, bool inside_calibration,
                                    double delta_nno) {
  const CalibrationSide side =
      inside_calibration ? CalibrationSide::inside : CalibrationSide::outside;
  const FugacityBand band = fugacity_band(delta_nno);
  if (band != FugacityBand::any) {
    if (const ModelErrorDomain* cell = find_domain(table, side, band)) {
      return {cell, false};
    }
  }
  if (const ModelErrorDomain* whole_side = find_domain(table, side, FugacityBand::any)) {
    return {whole_side, true};
  }
  // The generator always writes the widest domain, last.
  return {&table.domains.back(), true};
}

ModelErrorChoice model_error_domain(const ModelErrorTable& table, const CalibrationPoint& point) {
  const Calibration* calibration = calibration_of(table.model);
  // A model with no calibration entry counts as outside.
  const bool inside = calibration != nullptr && !outside_calibration(*calibration, point);
  return model_error_domain(table, inside, point.delta_nno);
}

double model_error_residual(const ModelErrorDomain& domain, double uniform) {
  // Written as a negated range test so that NaN is rejected too.
  if (!(uniform >= 0.0 && uniform <= 1.0)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double position = uniform * static_cast<double>(last_point);
  const auto k = static_cast<std::size_t>(position);
  // uniform = 1 lands on the last grid point, where reading k + 1 would run past the end.
  if (k >= last_point) {
    return domain.quantiles[last_point];
  }
  const double fraction = position - static_cast<double>(k);
  const double low = domain.quantiles[k];
  // With 200 intervals, uniform = 0.0125 gives position 2.5, halfway between quantiles 2 and 3.
  return low + fraction * (domain.quantiles[k + 1] - low);
}

double model_error_residual_from_normal(const ModelErrorDomain& domain, double normal) {
  // Half of erfc(-z/√2) is the standard normal distribution function, and it keeps its precision
  // far into the lower tail; z = 0 maps to 0.5, the median.
  return model_error_residual(domain, 0.5 * std::erfc(-normal / std::sqrt(2.0)));
}

ModelErrorQuantiles model_error_quantiles(const ModelErrorDomain& domain) {
  // The grid points k / 200 of 2.5, 16, 50, 84 and 97.5 %.
  static_assert(last_point == 200);
  const auto& q = domain.quantiles;
  return {q[5], q[32], q[100], q[168], q[195]};
}

std::string_view describe_model_error_domain(const ModelErrorDomain& domain) {
  return domain.description;
}

}  // namespace meltredox::models
