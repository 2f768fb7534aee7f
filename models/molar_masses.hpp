#pragma once

namespace meltredox::models {

// Molar masses (g/mol) from the standard atomic weights, as the published models are applied
// today. They differ on purpose from the calibration values the project's own model uses.
namespace molar_mass {
inline constexpr double sio2 = 60.0843;
inline constexpr double tio2 = 79.8658;
inline constexpr double al2o3 = 101.9613;
inline constexpr double feo = 71.8444;
inline constexpr double mno = 70.9374;
inline constexpr double mgo = 40.3044;
inline constexpr double cao = 56.0774;
inline constexpr double na2o = 61.9789;
inline constexpr double k2o = 94.1960;
inline constexpr double p2o5 = 141.9445;
inline constexpr double fe2o3 = 159.6882;
}  // namespace molar_mass

}  // namespace meltredox::models
