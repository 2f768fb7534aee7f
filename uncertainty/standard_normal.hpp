#pragma once

#include "uncertainty/random_streams.hpp"

namespace meltredox::uncertainty {

// A standard normal deviate from the uniforms of `source`, by the ziggurat method of Marsaglia
// and Tsang (2000) with 256 layers: about 99 % of deviates take one uniform, a multiplication
// and a comparison; the rest test the wedge with exp or draw from the tail beyond 3.654 with
// two logarithms. NaN if the source runs out of uniforms, which needs dozens of rejections in a
// row (probability far below 1e-40).
double standard_normal(UniformSource& source);

}  // namespace meltredox::uncertainty
