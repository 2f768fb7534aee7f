#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "models/calibration.hpp"

namespace meltredox::models {

// Each model's own error, measured once on the experiments of validation/experiments.csv (its
// main sets) by `python -m meltredox.validate ... --model-error-table`, which writes the data
// in model_error_table.cpp; docs/models.md gives the method.
//
// Sign convention. The residual is r = log10(Fe3+/Fe2+) calculated - measured, at the
// experiment's fO2. A draw of the truth is the model's log10(Fe3+/Fe2+) minus a drawn r: a
// model that over-predicts Fe3+ in a domain (r > 0 there) has its draws shifted down.
//
// Domains. A row's domain is its side of the model's calibration (inside or outside, as
// outside_calibration() judges the row) crossed with its band of ΔNNO (this project's NNO
// buffer): reduced below reduced_below, middle, oxidised from oxidised_from on. A cell with
// too few experiments behind it is not in the table: its rows take their side over every band
// and, failing that, every experiment of the model (the widest domain), and the lookup says
// that it fell back.
//
// The ΔNNO of a row is the one it is computed at: for a row that gives its fO2, that fO2; for
// a row that gives its iron, the ΔNNO the model in question computes from that iron without
// draws (its central result), judged once for every draw of the row. NaN (not known) skips the
// band: the row takes its side over every band, and fell_back is set.

// The probabilities of the stored quantiles: k / (model_error_grid_points - 1).
inline constexpr std::size_t model_error_grid_points = 201;

enum class CalibrationSide : std::uint8_t { inside, outside, any };
enum class FugacityBand : std::uint8_t { reduced, middle, oxidised, any };

// One domain's distribution of r: the experiments and studies it was measured on, its median
// and spread (half its 16-84 % range), and its quantile function at the grid's probabilities.
struct ModelErrorDomain {
  CalibrationSide side;
  FugacityBand band;
  std::string_view description;  // "outside its calibration, DNNO below -1", "every experiment"
  int experiments;
  int studies;
  double location;
  double scale;
  std::array<double, model_error_grid_points> quantiles;
};

// One model's domains, the most specific first and the widest (any, any) last.
struct ModelErrorTable {
  std::string_view model;  // as in calibrations(): Moretti2005, KC91, Borisov18, ...
  std::span<const ModelErrorDomain> domains;
};

struct ModelErrorData {
  double reduced_below;  // ΔNNO below this: the reduced band
  double oxidised_from;  // ΔNNO from this on: the oxidised band
  std::span<const ModelErrorTable> tables;
};

// The stored tables, one per model of calibrations(), in its order.
const ModelErrorData& model_error_data();

// The table of the model of that name, matched ignoring ASCII case; nullptr when there is none.
const ModelErrorTable* find_model_error(std::string_view model);

// The band of a ΔNNO; FugacityBand::any for NaN.
FugacityBand fugacity_band(double delta_nno);

struct ModelErrorChoice {
  const ModelErrorDomain* domain;  // never nullptr
  bool fell_back;  // the row's own cell has too few experiments, or its ΔNNO is not known
};

// The domain of a row inside or outside the model's calibration at that ΔNNO: for an engine
// that has judged the calibration already.
ModelErrorChoice model_error_domain(const ModelErrorTable& table, bool inside_calibration,
                                    double delta_nno);

// The same with the calibration judged here (outside_calibration() of the table's model) at
// point.delta_nno.
ModelErrorChoice model_error_domain(const ModelErrorTable& table, const CalibrationPoint& point);

// A draw of r from a standard uniform variate u in [0, 1]: the inverse of the domain's
// distribution function, linear between the grid's probabilities (u = 0 and 1 give the
// outermost quantiles). Plain arithmetic: the same bits on every platform. NaN for u outside
// [0, 1] or NaN.
double model_error_residual(const ModelErrorDomain& domain, double uniform);

// The same from a standard normal variate z, through u = Φ(z) = erfc(-z / √2) / 2. The C
// library's erfc may differ in its last bit between platforms; the uniform form does not.
double model_error_residual_from_normal(const ModelErrorDomain& domain, double normal);

// The quantiles of r the one-melt intervals need: the 68 % interval of the truth is the model's
// log10(Fe3+/Fe2+) - p84 to - p16, the 95 % one - p97_5 to - p2_5.
struct ModelErrorQuantiles {
  double p2_5, p16, p50, p84, p97_5;
};
ModelErrorQuantiles model_error_quantiles(const ModelErrorDomain& domain);

// "outside its calibration, DNNO below -1", "every experiment": for a row's warning.
std::string_view describe_model_error_domain(const ModelErrorDomain& domain);

}  // namespace meltredox::models
