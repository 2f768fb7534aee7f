// Time per call of the library's calculations: the console's unchecked calls, the public API's
// checked ones (the cost of validation and the finiteness check), and the column call on one and
// on several threads (rows per second, and how it scales with the cores).

#include <benchmark/benchmark.h>

#include <cmath>
#include <meltredox/meltredox.hpp>
#include <vector>

#include "app/record_calculations.hpp"
#include "tests/redox/worked_example_input.hpp"

namespace {

using meltredox::console::MeltInput;

// The iron entries agree with each other: 0.4 wt% Fe2O3 is about 0.36 wt% as FeO (factor 0.8998),
// and with 1.04 FeO that makes the 1.4 total. One melt can therefore drive both the split from the
// total and the fugacity from the measured pair; change the three together.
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
    // Makes the compiler treat melt as possibly changed on each pass, so the call cannot be
    // computed once and lifted out of the loop.
    benchmark::DoNotOptimize(melt);
    benchmark::DoNotOptimize(meltredox::console::iron_redox_state(melt, meltredox::Buffer::NNO));
  }
}

void oxygen_fugacity(benchmark::State& state, MeltInput melt) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(melt);
    benchmark::DoNotOptimize(meltredox::console::oxygen_fugacity(melt));
  }
}

void checked_iron_split(benchmark::State& state, MeltInput m) {
  // Converted before the loop, so the timing covers the public call and not the change of type.
  const meltredox::Melt melt = meltredox::console::melt_of(m);
  const meltredox::Conditions at{m.temperature_k, m.pressure_kbar};
  for (auto _ : state) {
    benchmark::DoNotOptimize(melt);
    benchmark::DoNotOptimize(
        meltredox::iron_split(melt, m.feo_total_wt, at, {meltredox::Buffer::NNO, 0.0}));
  }
}

void checked_oxygen_fugacity(benchmark::State& state, MeltInput m) {
  const meltredox::Melt melt = meltredox::console::melt_of(m);
  const meltredox::Conditions at{m.temperature_k, m.pressure_kbar};
  for (auto _ : state) {
    benchmark::DoNotOptimize(melt);
    benchmark::DoNotOptimize(
        meltredox::oxygen_fugacity(melt, meltredox::Iron::split(m.fe2o3_wt, m.feo_wt), at));
  }
}

// A million rows of varied melts, half of them iron splits and half fugacities, through the
// column call on range(0) threads.
void column_call(benchmark::State& state) {
  constexpr std::size_t n = 1 << 20;
  std::vector<double> sio2(n), mgo(n), h2o(n), feot(n), fe2o3(n), feo(n), t(n), p(n), offset(n);
  const double nan = NAN;
  for (std::size_t i = 0; i < n; ++i) {
    // u steps through 0 to 0.999 and repeats every 1000 rows. Row 500 has u = 0.5: SiO2 60, MgO
    // 5.5, H2O 3, 1350 K, 5.5 kbar and, being even, an iron split at offset 0.
    const double u = static_cast<double>(i % 1000) / 1000.0;
    sio2[i] = 45.0 + 30.0 * u;
    mgo[i] = 10.0 - 9.0 * u;
    h2o[i] = 6.0 * u;
    t[i] = 1100.0 + 500.0 * (1.0 - u);
    p[i] = 0.5 + 10.0 * u;
    // NaN marks an input as not given. Even rows carry total iron and an offset, odd rows Fe2O3
    // and FeO, so no row has both descriptions of its iron.
    const bool split = i % 2 == 0;
    feot[i] = split ? 10.0 : nan;
    fe2o3[i] = split ? nan : 1.5;
    feo[i] = split ? nan : 8.0;
    offset[i] = split ? -1.0 + 2.0 * u : nan;
  }
  const std::vector<double> al2o3(n, 15.0), cao(n, 10.0), na2o(n, 3.0), k2o(n, 1.0);
  // Holds pointers into the vectors above, which must stay alive and unresized while the loop
  // runs.
  meltredox::InputColumns in;
  in.rows = n;
  in.sio2_wt = sio2.data();
  in.al2o3_wt = al2o3.data();
  in.mgo_wt = mgo.data();
  in.cao_wt = cao.data();
  in.na2o_wt = na2o.data();
  in.k2o_wt = k2o.data();
  in.h2o_wt = h2o.data();
  in.feot_wt = feot.data();
  in.fe2o3_wt = fe2o3.data();
  in.feo_wt = feo.data();
  in.temperature_k = t.data();
  in.pressure_kbar = p.data();
  in.offset = offset.data();
  std::vector<meltredox::Status> status(n);
  // Allocated and zero-filled before timing starts, so the first touch of these pages is not
  // measured.
  std::vector<double> fe2o3_out(n), dfmq(n), o_free(n);
  meltredox::ResultColumns out;
  out.status = status.data();
  out.fe2o3_wt = fe2o3_out.data();
  out.delta_fmq = dfmq.data();
  out.o_free = o_free.data();
  for (auto _ : state) {
    meltredox::calculate_columns(in, out, static_cast<unsigned>(state.range(0)));
    benchmark::DoNotOptimize(status.data());
  }
  // Counts rows, so the reported rate is rows per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

BENCHMARK_CAPTURE(iron_redox_state, basalt, meltredox::test::worked_example_input());
BENCHMARK_CAPTURE(iron_redox_state, wet_rhyolite, wet_rhyolite());
BENCHMARK_CAPTURE(oxygen_fugacity, basalt, meltredox::test::worked_example_input());
BENCHMARK_CAPTURE(oxygen_fugacity, wet_rhyolite, wet_rhyolite());
BENCHMARK_CAPTURE(checked_iron_split, basalt, meltredox::test::worked_example_input());
BENCHMARK_CAPTURE(checked_oxygen_fugacity, basalt, meltredox::test::worked_example_input());
// Wall time is needed here: the default CPU time of the main thread would leave out work done on
// other threads and distort the scaling.
BENCHMARK(column_call)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
