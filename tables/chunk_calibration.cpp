#include <cmath>
#include <limits>
#include <vector>

#include "models/anhydrous_melt.hpp"
#include "tables/chunk.hpp"

namespace meltredox::tables {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// max − min of one row of the columns; NaN when a model gives nothing there, so that a model
// that fails never makes the disagreement look smaller.
double spread_of(const std::vector<const double*>& columns, std::size_t row) {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const double* column : columns) {
    const double value = column[row];
    if (std::isnan(value)) {
      return nan;
    }
    low = value < low ? value : low;
    high = value > high ? value : high;
  }
  return high - low;
}

}  // namespace

void ChunkCalculator::calibration_columns(const ChunkInput& in, ChunkOutput& out) {
  const std::size_t n = out.rows;
  out.outside_calibration.resize(n);

  // The columns the checks and the spreads read, and the two spread columns.
  const double* delta_nno = nullptr;
  std::vector<const double*> fractions;  // Fe3_FeT_calc and each model's, at the row's fO2
  std::vector<const double*> log_fo2s;   // logfO2 and each model's, of the row's iron
  double* fraction_spread = nullptr;
  double* log_fo2_spread = nullptr;
  std::size_t c = 0;
  for (const OutputColumn& column : columns_) {
    if (!column.is_number()) {
      continue;
    }
    double* values = out.column(c++);
    if (column.holds(&Result::delta_nno)) {
      delta_nno = values;
    } else if (column.holds(&Result::fe3_fet) ||
               column.quantity == OutputQuantity::model_fe3_fet) {
      fractions.push_back(values);
    } else if (column.holds(&Result::log_fo2) ||
               column.quantity == OutputQuantity::model_log_fo2) {
      log_fo2s.push_back(values);
    } else if (column.quantity == OutputQuantity::fe3_fet_spread) {
      fraction_spread = values;
    } else if (column.quantity == OutputQuantity::dfmq_spread) {
      log_fo2_spread = values;
    }
  }

  const auto content = [&](Field field, std::size_t row) {
    return in.column[index(field)] == nullptr ? 0.0 : content_[index(field)][row];
  };
  for (std::size_t i = 0; i < n; ++i) {
    std::string& names = out.outside_calibration[i];
    names.clear();
    if (out.failed(i)) {
      continue;
    }
    const bool offset_row = input_.offset != nullptr && !std::isnan(input_.offset[i]);
    const bool fraction_row =
        !offset_row && input_.fe3_fet != nullptr && !std::isnan(input_.fe3_fet[i]);
    const double feot = (offset_row || fraction_row)
                            ? input_.feot_wt[i]
                            : models::total_iron_as_feo(input_.fe2o3_wt[i], input_.feo_wt[i]);
    const models::CalibrationPoint point{
        {content(Field::sio2, i), content(Field::tio2, i), content(Field::al2o3, i), feot,
         content(Field::mno, i), content(Field::mgo, i), content(Field::cao, i),
         content(Field::na2o, i), content(Field::k2o, i), content(Field::p2o5, i)},
        content(Field::h2o, i),
        input_.temperature_k[i],
        input_.pressure_kbar[i],
        delta_nno[i],
    };
    for (const models::Calibration* calibration : calibrations_) {
      if (models::outside_calibration(*calibration, point)) {
        if (!names.empty()) {
          names += ';';
        }
        names += calibration->model;
      }
    }
    // The quantity the row gives is common to every model: only the other one spreads.
    if (fraction_spread != nullptr) {
      fraction_spread[i] = offset_row ? spread_of(fractions, i) : nan;
    }
    if (log_fo2_spread != nullptr) {
      log_fo2_spread[i] = offset_row ? nan : spread_of(log_fo2s, i);
    }
  }
}

}  // namespace meltredox::tables
