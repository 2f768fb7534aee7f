#pragma once

#include <cmath>
#include <cstdint>

#include "uncertainty/random_streams.hpp"
#include "uncertainty/ziggurat_tables.hpp"

namespace meltredox::uncertainty {

// The ziggurat beyond its first test: the wedge, the tail and further tries, from the layer,
// abscissa and deviate of the first uniform.
double standard_normal_after_first(UniformSource& source, unsigned layer, double u, double deviate);

// A standard normal deviate from the uniforms of `source`, by the ziggurat method of Marsaglia
// and Tsang (2000) with 256 layers: about 99 % of deviates take one uniform, a multiplication
// and a comparison; the rest test the wedge with exp or draw from the tail beyond 3.654 with
// two logarithms. NaN if the source runs out of uniforms, which needs dozens of rejections in a
// row (probability far below 1e-40).
inline double standard_normal(UniformSource& source) {
  // The low 8 bits choose the layer, the top 52 the abscissa: disjoint bits of one word.
  const std::uint64_t bits = source.bits();
  const auto layer = static_cast<unsigned>(bits & 0xff);
  const double u = open_symmetric_interval(bits);
  const double deviate = u * ziggurat::x[layer];
  if (std::abs(deviate) < ziggurat::x[layer + 1]) {
    return deviate;  // inside the part of the layer that lies wholly under the density
  }
  return standard_normal_after_first(source, layer, u, deviate);
}

}  // namespace meltredox::uncertainty
