#include "models/calibration.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "models/ignoring_case.hpp"

namespace meltredox::models {

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

// The oxide ranges of the 616 anhydrous one-bar experiments of validation/experiments.csv (set
// dry_1bar), rounded outward to whole wt%: the silicate melts, natural and synthetic, that the
// one-atmosphere models are fitted to. It leaves out the iron-rich metallurgical slags.
constexpr CompositionEnvelope one_bar_melts{
    .sio2 = {25.0, 81.0},
    .tio2 = {0.0, 30.0},
    .al2o3 = {0.0, 26.0},
    .feot = {0.0, 46.0},
    .mno = {0.0, 3.0},
    .mgo = {0.0, 40.0},
    .cao = {0.0, 51.0},
    .na2o = {0.0, 28.0},
    .k2o = {0.0, 18.0},
    .p2o5 = {0.0, 21.0},
};
constexpr double one_bar_lowest_k = 1260.0;
constexpr double one_bar_highest_k = 2200.0;

// The 1-atm fits have no pressure term. KC91's, the only published one, lowers
// log10(Fe3+/Fe2+) by about 0.05 at 2.5 kbar and 1200-1400 °C, a quarter of the models' scatter at
// one bar, below which the pressure is not worth a flag.
constexpr double one_atmosphere_highest_kbar = 2.5;

// The published fits are to anhydrous melts; a trace of water, as in most MORB glasses, to
// which these models are applied, is taken as nominally anhydrous.
constexpr double nominally_anhydrous_h2o_wt = 0.5;

constexpr CompositionEnvelope with_sio2(CompositionEnvelope envelope, OxideRange sio2) {
  envelope.sio2 = sio2;
  return envelope;
}

constexpr std::array registry{
    // Measured on validation/experiments.csv: close to unbiased at one bar, ΔNNO ≤ +2,
    // 1400-1800 K and 45-57 wt% SiO2, over-predicting Fe3+ beyond. Its water and pressure
    // terms have no one-bar experiment to rest on; they move log10(Fe3+/Fe2+) of a basalt by
    // 0.05 at 0.25 wt% H2O and at 0.5 kbar.
    Calibration{project_model_name, with_sio2(one_bar_melts, {45.0, 57.0}), 1400.0, 1800.0, 0.5,
                0.25, 2.0},
    // The rows of the studies Kress & Carmichael (1991) combined (Sack et al. 1980, Kilinc et
    // al. 1983, Kress & Carmichael 1988, 1989, 1991) in validation/experiments.csv, rounded
    // outward: 996-1636 °C. Those rows carry no MnO; its range is the one-bar melts'. The
    // pressure terms come from liquid volumes and compressibilities, not from redox
    // experiments under pressure: bounded at 3 GPa, the top of the validation's dry_highP set.
    Calibration{"KC91",
                {
                    .sio2 = {25.0, 78.0},
                    .tio2 = {0.0, 7.0},
                    .al2o3 = {0.0, 23.0},
                    .feot = {1.0, 46.0},
                    .mno = one_bar_melts.mno,
                    .mgo = {0.0, 13.0},
                    .cao = {0.0, 51.0},
                    .na2o = {0.0, 26.0},
                    .k2o = {0.0, 11.0},
                    .p2o5 = {0.0, 2.0},
                },
                1260.0,
                1910.0,
                30.0,
                nominally_anhydrous_h2o_wt,
                unbounded},
    Calibration{"Borisov18", one_bar_melts, one_bar_lowest_k, one_bar_highest_k,
                one_atmosphere_highest_kbar, nominally_anhydrous_h2o_wt, unbounded},
    // O'Neill et al. (2018) fit Mössbauer data on melts with SiO2 below 60 wt%.
    Calibration{"ONeill18", with_sio2(one_bar_melts, {one_bar_melts.sio2.low, 60.0}),
                one_bar_lowest_k, one_bar_highest_k, one_atmosphere_highest_kbar,
                nominally_anhydrous_h2o_wt, unbounded},
    Calibration{"Putirka16", one_bar_melts, one_bar_lowest_k, one_bar_highest_k,
                one_atmosphere_highest_kbar, nominally_anhydrous_h2o_wt, unbounded},
};

bool within(double value, double low, double high) {
  return value >= low && value <= high;  // false for NaN
}

bool inside_envelope(const CompositionEnvelope& envelope, const AnhydrousMelt& melt) {
  constexpr std::array oxides{
      std::pair{&AnhydrousMelt::sio2, &CompositionEnvelope::sio2},
      std::pair{&AnhydrousMelt::tio2, &CompositionEnvelope::tio2},
      std::pair{&AnhydrousMelt::al2o3, &CompositionEnvelope::al2o3},
      std::pair{&AnhydrousMelt::feot, &CompositionEnvelope::feot},
      std::pair{&AnhydrousMelt::mno, &CompositionEnvelope::mno},
      std::pair{&AnhydrousMelt::mgo, &CompositionEnvelope::mgo},
      std::pair{&AnhydrousMelt::cao, &CompositionEnvelope::cao},
      std::pair{&AnhydrousMelt::na2o, &CompositionEnvelope::na2o},
      std::pair{&AnhydrousMelt::k2o, &CompositionEnvelope::k2o},
      std::pair{&AnhydrousMelt::p2o5, &CompositionEnvelope::p2o5},
  };
  double total = 0.0;
  for (const auto& [oxide, range] : oxides) {
    total += melt.*oxide;
  }
  if (!(total > 0.0) || !std::isfinite(total)) {
    return false;
  }
  for (const auto& [oxide, range] : oxides) {
    const OxideRange bounds = envelope.*range;
    if (!within(melt.*oxide * 100.0 / total, bounds.low, bounds.high)) {
      return false;
    }
  }
  return true;
}

unsigned bit(CalibrationLimit limit) {
  return static_cast<unsigned>(limit);
}

// The limits but the composition's.
unsigned conditions_exceeded(const Calibration& calibration, const CalibrationPoint& point) {
  unsigned limits = 0;
  if (!within(point.temperature_k, calibration.lowest_temperature_k,
              calibration.highest_temperature_k)) {
    limits |= bit(CalibrationLimit::temperature);
  }
  if (!within(point.pressure_kbar, -unbounded, calibration.highest_pressure_kbar)) {
    limits |= bit(CalibrationLimit::pressure);
  }
  if (!within(point.h2o_wt, -unbounded, calibration.highest_h2o_wt)) {
    limits |= bit(CalibrationLimit::water);
  }
  if (!std::isnan(point.delta_nno) && !(point.delta_nno <= calibration.highest_delta_nno)) {
    limits |= bit(CalibrationLimit::oxygen_fugacity);
  }
  return limits;
}

}  // namespace

unsigned limits_exceeded(const Calibration& calibration, const CalibrationPoint& point) {
  const unsigned limits = conditions_exceeded(calibration, point);
  return inside_envelope(calibration.composition, point.melt)
             ? limits
             : limits | bit(CalibrationLimit::composition);
}

bool outside_calibration(const Calibration& calibration, const CalibrationPoint& point) {
  return conditions_exceeded(calibration, point) != 0 ||
         !inside_envelope(calibration.composition, point.melt);
}

std::string describe_limits(unsigned limits) {
  constexpr std::array names{
      std::pair{CalibrationLimit::composition, "composition"},
      std::pair{CalibrationLimit::temperature, "temperature"},
      std::pair{CalibrationLimit::pressure, "pressure"},
      std::pair{CalibrationLimit::water, "water"},
      std::pair{CalibrationLimit::oxygen_fugacity, "oxygen fugacity"},
  };
  std::string text;
  for (const auto& [limit, name] : names) {
    if ((limits & bit(limit)) != 0) {
      text += text.empty() ? "" : ", ";
      text += name;
    }
  }
  return text;
}

const Calibration& project_model_calibration() {
  return registry.front();
}

const Calibration* published_model_calibration(std::string_view name) {
  for (std::size_t k = 1; k < registry.size(); ++k) {
    if (equal_ignoring_case(registry[k].model, name)) {
      return &registry[k];
    }
  }
  return nullptr;
}

std::span<const Calibration> calibrations() {
  return registry;
}

}  // namespace meltredox::models
