#pragma once

#include <optional>

#include "meltredox/inputs.hpp"
#include "meltredox/status.hpp"

namespace meltredox::redox {

// The first problem validate() would list, or kind `none`; without building the list, so that
// a calculation can check its input at no noticeable cost.
Problem first_problem(const Melt& melt, const Iron& iron, const Conditions& conditions,
                      const std::optional<Fugacity>& fugacity);

}  // namespace meltredox::redox
