// Time per call of the two library calculations, on the worked-example basalt and on a wet
// rhyolite (more water, more polymerised: a different path through the Newton iteration).

#include <benchmark/benchmark.h>

#include "meltredox/meltredox.hpp"

namespace {

using meltredox::Conditions;
using meltredox::Melt;

const Melt basalt{50.0, 1.5, 15.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 1.0};
const Conditions basalt_at{1473.15, 1.0};
const Melt wet_rhyolite{75.0, 0.15, 12.8, 0.05, 0.2, 0.9, 3.8, 4.5, 0.03, 6.0};
const Conditions rhyolite_at{1123.15, 2.0};

void iron_split(benchmark::State& state, Melt melt, Conditions at, double feot) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(melt);
    benchmark::DoNotOptimize(meltredox::iron_split(melt, feot, at, {meltredox::Buffer::NNO, 0.0}));
  }
}

void oxygen_fugacity(benchmark::State& state, Melt melt, Conditions at, double fe2o3, double feo) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(melt);
    benchmark::DoNotOptimize(
        meltredox::oxygen_fugacity(melt, meltredox::Iron::split(fe2o3, feo), at));
  }
}

BENCHMARK_CAPTURE(iron_split, basalt, basalt, basalt_at, 10.0);
BENCHMARK_CAPTURE(iron_split, wet_rhyolite, wet_rhyolite, rhyolite_at, 1.4);
BENCHMARK_CAPTURE(oxygen_fugacity, basalt, basalt, basalt_at, 1.6, 8.4);
BENCHMARK_CAPTURE(oxygen_fugacity, wet_rhyolite, wet_rhyolite, rhyolite_at, 0.4, 1.04);

}  // namespace
