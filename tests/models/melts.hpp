#pragma once

#include <array>

#include "models/anhydrous_melt.hpp"

namespace meltredox::models::test {

// The project's worked-example basalt, dry, with 10 wt% FeO*.
inline constexpr AnhydrousMelt worked_example_basalt{50.0, 1.5,  15.0, 10.0, 0.2,
                                                     8.0,  11.0, 2.5,  0.5,  0.2};

// Basalt to rhyolite, for properties that must hold whatever the composition.
inline constexpr std::array<AnhydrousMelt, 4> natural_melts{{
    worked_example_basalt,
    {76.5, 0.1, 12.8, 1.0, 0.05, 0.1, 0.6, 3.9, 4.8, 0.0},    // rhyolite
    {45.0, 0.6, 9.5, 11.5, 0.18, 22.0, 8.5, 1.2, 0.1, 0.07},  // picrite
    {55.2, 0.6, 20.5, 4.2, 0.2, 0.8, 2.6, 8.8, 5.4, 0.15},    // phonolite
}};

}  // namespace meltredox::models::test
