#pragma once

#include <array>
#include <cstddef>

namespace meltredox::composition {

// The thirteen oxides of a melt, in the fixed order every routine relies on.
enum class Oxide : std::size_t {
  CO2,
  H2O,
  SiO2,
  TiO2,
  Al2O3,
  Fe2O3,
  FeO,
  MnO,
  MgO,
  CaO,
  Na2O,
  K2O,
  P2O5,
};

inline constexpr std::size_t oxide_count = 13;

// Weight percent or mole fractions, by position; which of the two follows from the variable.
struct OxideVector {
  std::array<double, oxide_count> values{};

  constexpr double& operator[](Oxide oxide) { return values[static_cast<std::size_t>(oxide)]; }
  constexpr double operator[](Oxide oxide) const { return values[static_cast<std::size_t>(oxide)]; }
  constexpr double& operator[](std::size_t position) { return values[position]; }
  constexpr double operator[](std::size_t position) const { return values[position]; }

  friend constexpr bool operator==(const OxideVector&, const OxideVector&) = default;
};

}  // namespace meltredox::composition
