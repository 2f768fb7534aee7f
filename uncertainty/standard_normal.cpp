#include "uncertainty/standard_normal.hpp"

#include <limits>

namespace meltredox::uncertainty {

namespace {

constexpr double exhausted = std::numeric_limits<double>::quiet_NaN();

// Beyond the base edge R: Marsaglia's (1964) method for the normal tail, x = R + a with a
// exponential of rate R, accepted with probability exp(-a^2 / 2).
double tail(UniformSource& source, bool negative) {
  while (source.available()) {
    const double a = -std::log(open_unit_interval(source.bits())) / ziggurat::base_edge;
    if (!source.available()) {
      break;
    }
    const double b = -std::log(open_unit_interval(source.bits()));
    if (b + b > a * a) {
      const double x = ziggurat::base_edge + a;
      return negative ? -x : x;
    }
  }
  return exhausted;
}

}  // namespace

double standard_normal_after_first(UniformSource& source, unsigned layer, double u,
                                   double deviate) {
  using ziggurat::f;
  using ziggurat::x;
  for (;;) {
    if (layer == 0) {
      return tail(source, u < 0.0);
    }
    if (!source.available()) {
      return exhausted;
    }
    // The wedge: a height uniform over the layer, accepted under the density.
    const double height = f[layer] + (f[layer + 1] - f[layer]) * open_unit_interval(source.bits());
    if (height < std::exp(-0.5 * deviate * deviate)) {
      return deviate;
    }
    if (!source.available()) {
      return exhausted;
    }
    const std::uint64_t bits = source.bits();
    layer = static_cast<unsigned>(bits & 0xff);
    u = open_symmetric_interval(bits);
    deviate = u * x[layer];
    if (std::abs(deviate) < x[layer + 1]) {
      return deviate;
    }
  }
}

}  // namespace meltredox::uncertainty
