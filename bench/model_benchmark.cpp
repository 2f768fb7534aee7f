// Time per call of the two library calculations, on the worked-example basalt and on a wet
// rhyolite (more water, more polymerised: a different path through the Newton iteration).

#include <benchmark/benchmark.h>

#include "meltredox/meltredox.hpp"
#include "tests/redox/worked_example_input.hpp"

namespace {

using meltredox::MeltInput;

MeltInput wet_rhyolite() {
  MeltInput m;
  m.pressure_kbar = 2.0;
  m.temperature_k = 1123.15;
  m.h2o_total_wt = 6.0;
  m.sio2_wt = 75.0;
  m.tio2_wt = 0.15;
  m.al2o3_wt = 12.8;
  m.feo_total_wt = 1.4;
  m.fe2o3_wt = 0.4;
  m.feo_wt = 1.04;
  m.mno_wt = 0.05;
  m.mgo_wt = 0.2;
  m.cao_wt = 0.9;
  m.na2o_wt = 3.8;
  m.k2o_wt = 4.5;
  m.p2o5_wt = 0.03;
  return m;
}

void iron_redox_state(benchmark::State& state, MeltInput melt) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(melt);
    benchmark::DoNotOptimize(meltredox::iron_redox_state(melt, meltredox::OxygenBuffer::NNO));
  }
}

void oxygen_fugacity(benchmark::State& state, MeltInput melt) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(melt);
    benchmark::DoNotOptimize(meltredox::oxygen_fugacity(melt));
  }
}

BENCHMARK_CAPTURE(iron_redox_state, basalt, meltredox::test::worked_example_input());
BENCHMARK_CAPTURE(iron_redox_state, wet_rhyolite, wet_rhyolite());
BENCHMARK_CAPTURE(oxygen_fugacity, basalt, meltredox::test::worked_example_input());
BENCHMARK_CAPTURE(oxygen_fugacity, wet_rhyolite, wet_rhyolite());

}  // namespace
