#pragma once

#include <array>

#include "composition/oxide_vector.hpp"

namespace meltredox::composition {

// Molar masses in g/mol as the model was calibrated with them (H2O 18, TiO2 79.899, P2O5 142),
// not current tabulated values: every mole fraction of the model depends on these numbers.
inline constexpr std::array<double, oxide_count> oxide_molar_mass = {
    44.01,   // CO2
    18,      // H2O
    60.085,  // SiO2
    79.899,  // TiO2
    101.96,  // Al2O3
    159.69,  // Fe2O3
    71.846,  // FeO
    70.937,  // MnO
    40.304,  // MgO
    56.079,  // CaO
    61.979,  // Na2O
    94.195,  // K2O
    142,     // P2O5
};

}  // namespace meltredox::composition
