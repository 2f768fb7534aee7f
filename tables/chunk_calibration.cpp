#include <cmath>
#include <limits>
#include <vector>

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

void calibration_columns(const ChunkContext& context, const PreparedChunk& chunk,
                         ChunkOutput& out) {
  const std::size_t n = out.rows;
  out.outside_calibration.resize(n);

  // The columns the checks and the spreads read, and the two spread columns.
  const double* delta_nno = nullptr;
  std::vector<const double*> fractions;  // Fe3_FeT_calc and each model's, at the row's fO2
  std::vector<const double*> log_fo2s;   // logfO2 and each model's, of the row's iron
  double* fraction_spread = nullptr;
  double* log_fo2_spread = nullptr;
  for (std::size_t c = 0; c < context.number_columns; ++c) {
    const OutputColumn& column = *context.numbers[c];
    double* values = out.column(c);
    if (column.holds(&Result::delta_nno)) {
      delta_nno = values;
    } else if (column.holds(&Result::fe3_fet) || column.quantity == OutputQuantity::model_fe3_fet) {
      fractions.push_back(values);
    } else if (column.holds(&Result::log_fo2) || column.quantity == OutputQuantity::model_log_fo2) {
      log_fo2s.push_back(values);
    } else if (column.quantity == OutputQuantity::fe3_fet_spread) {
      fraction_spread = values;
    } else if (column.quantity == OutputQuantity::dfmq_spread) {
      log_fo2_spread = values;
    }
  }

  const InputColumns& library = chunk.input();
  for (std::size_t i = 0; i < n; ++i) {
    std::string& names = out.outside_calibration[i];
    names.clear();
    if (out.failed(i)) {
      continue;
    }
    const bool offset_row = chunk.offset_row(i);
    const models::CalibrationPoint point{
        chunk.melt(i),
        chunk.content(Field::h2o, i),
        library.temperature_k[i],
        library.pressure_kbar[i],
        delta_nno[i],
    };
    for (const models::Calibration* calibration : context.calibrations) {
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
