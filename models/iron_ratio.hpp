#pragma once

namespace meltredox::models {

// Fe3+/ΣFe from the molar ratio R = Fe3+/Fe2+, written 1/(1 + 1/R) so that R = ∞ gives 1 and
// R = 0 gives 0 rather than ∞/∞ and 0/0.
inline double ferric_fraction_from_ratio(double ferric_to_ferrous) {
  return 1.0 / (1.0 + 1.0 / ferric_to_ferrous);
}

// R = Fe3+/Fe2+ from Fe3+/ΣFe: 0 at 0, ∞ at 1, negative (so NaN once logged) outside [0, 1].
inline double ratio_from_ferric_fraction(double ferric_fraction) {
  return ferric_fraction / (1.0 - ferric_fraction);
}

}  // namespace meltredox::models
