#pragma once

#include "composition/oxide_vector.hpp"

namespace meltredox::composition {

// Weight percent to mole fractions. The entries need not add up to 100: a common factor cancels.
// An all-zero composition gives NaN everywhere (0/0), which the model carries on without a check.
// (Historically WT_MOL.)
OxideVector mole_fractions(const OxideVector& weight_percent);

}  // namespace meltredox::composition
