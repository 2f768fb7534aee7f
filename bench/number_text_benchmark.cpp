// Writing numbers as the table layer writes them (its number text) against std::to_chars,
// whose text it gives: the shortest round-trip text a table row is made of, and the rounded
// text of --digits. Each iteration writes the numbers of 2048 rows, separated by commas, into
// one buffer, as the CSV writer does; the figures are per number.

#include <benchmark/benchmark.h>
#include <dragonbox/dragonbox.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "meltredox/columns.hpp"
#include "meltredox/meltredox.hpp"
#include "tables/number_text.hpp"

namespace {

// The numbers of the batch program's rows, in their order: the 19 results of the column call
// for melts like those of melt_table.awk (basalts, andesites, rhyolites, hydrous basalts, every
// oxide within 5 %, 1000-1300 degrees C, 0-10 kbar; half iron splits at a DNNO offset within
// 2, half fugacities from Fe2O3 and FeO). Their lengths and magnitudes vary as a table's do,
// which is what the writer's branches see.
const std::vector<double>& model_results() {
  static const std::vector<double> values = [] {
    constexpr std::size_t rows = 2048;
    const double melts[4][11] = {{50.0, 1.5, 15.0, 10.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 0.5},
                                 {58.5, 0.9, 17.0, 6.5, 0.15, 3.5, 7.0, 3.5, 1.5, 0.2, 2.0},
                                 {75.0, 0.15, 12.8, 1.4, 0.05, 0.2, 0.9, 3.8, 4.5, 0.03, 4.0},
                                 {48.5, 1.0, 16.5, 9.0, 0.2, 7.0, 11.5, 2.6, 0.4, 0.2, 5.5}};
    std::mt19937_64 random(583608);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> in(17, std::vector<double>(rows, std::nan("")));
    for (std::size_t i = 0; i < rows; ++i) {
      const double* melt = melts[i % 4];
      // SiO2 TiO2 Al2O3 MnO MgO CaO Na2O K2O P2O5 H2O, then FeOT
      const int order[11] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 3};
      for (int k = 0; k < 11; ++k) {
        in[k][i] = melt[order[k]] * (0.95 + 0.1 * unit(random));
      }
      in[14][i] = 1273.15 + 300 * unit(random);
      in[15][i] = 10 * unit(random);
      if (i % 2 == 0) {
        in[16][i] = 4 * unit(random) - 2;
      } else {
        const double ferric = 0.1 + 0.3 * unit(random);
        in[11][i] = in[10][i] * ferric * 1.1113;
        in[12][i] = in[10][i] * (1 - ferric);
        in[10][i] = std::nan("");
      }
    }
    meltredox::InputColumns input;
    input.rows = rows;
    const double* meltredox::InputColumns::*inputs[17] = {
        &meltredox::InputColumns::sio2_wt,       &meltredox::InputColumns::tio2_wt,
        &meltredox::InputColumns::al2o3_wt,      &meltredox::InputColumns::mno_wt,
        &meltredox::InputColumns::mgo_wt,        &meltredox::InputColumns::cao_wt,
        &meltredox::InputColumns::na2o_wt,       &meltredox::InputColumns::k2o_wt,
        &meltredox::InputColumns::p2o5_wt,       &meltredox::InputColumns::h2o_wt,
        &meltredox::InputColumns::feot_wt,       &meltredox::InputColumns::fe2o3_wt,
        &meltredox::InputColumns::feo_wt,        &meltredox::InputColumns::fe3_fet,
        &meltredox::InputColumns::temperature_k, &meltredox::InputColumns::pressure_kbar,
        &meltredox::InputColumns::offset};
    for (int k = 0; k < 17; ++k) {
      input.*inputs[k] = in[k].data();
    }
    input.buffer = meltredox::Buffer::NNO;
    double* meltredox::ResultColumns::*results[19] = {
        &meltredox::ResultColumns::fe2o3_wt,
        &meltredox::ResultColumns::feo_wt,
        &meltredox::ResultColumns::fe3_fet,
        &meltredox::ResultColumns::ferrous_ferric_ratio,
        &meltredox::ResultColumns::log_fo2,
        &meltredox::ResultColumns::log_fo2_nno,
        &meltredox::ResultColumns::log_fo2_fmq,
        &meltredox::ResultColumns::delta_nno,
        &meltredox::ResultColumns::delta_fmq,
        &meltredox::ResultColumns::k_pol,
        &meltredox::ResultColumns::o_bridging,
        &meltredox::ResultColumns::o_non_bridging,
        &meltredox::ResultColumns::o_free,
        &meltredox::ResultColumns::hydroxyl,
        &meltredox::ResultColumns::structural_term,
        &meltredox::ResultColumns::k18,
        &meltredox::ResultColumns::k19,
        &meltredox::ResultColumns::k20,
        &meltredox::ResultColumns::k21};
    std::vector<std::vector<double>> out(19, std::vector<double>(rows));
    meltredox::ResultColumns output;
    for (int k = 0; k < 19; ++k) {
      output.*results[k] = out[k].data();
    }
    meltredox::calculate_columns(input, output, 1);
    std::vector<double> v;
    for (std::size_t i = 0; i < rows; ++i) {
      for (int k = 0; k < 19; ++k) {
        v.push_back(out[k][i]);
      }
    }
    return v;
  }();
  return values;
}

template <class Write>
void write_all(benchmark::State& state, Write write) {
  const std::vector<double>& values = model_results();
  std::vector<char> buffer(values.size() * 64);
  for (auto _ : state) {
    char* out = buffer.data();
    for (const double v : values) {
      out = write(out, v);
      *out++ = ',';
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void shortest_number_text(benchmark::State& state) {
  write_all(state, [](char* out, double v) { return meltredox::tables::write_number(out, v); });
}
BENCHMARK(shortest_number_text);

void shortest_std_to_chars(benchmark::State& state) {
  write_all(state, [](char* out, double v) { return std::to_chars(out, out + 64, v).ptr; });
}
BENCHMARK(shortest_std_to_chars);

// Dragonbox's digits alone, without any text: what the layout adds to them.
void shortest_digits_alone(benchmark::State& state) {
  write_all(state, [](char* out, double v) {
    const auto decimal = jkj::dragonbox::to_decimal(v, jkj::dragonbox::policy::sign::ignore);
    benchmark::DoNotOptimize(decimal.significand);
    benchmark::DoNotOptimize(decimal.exponent);
    return out;
  });
}
BENCHMARK(shortest_digits_alone);

void digits_number_text(benchmark::State& state) {
  const auto digits = static_cast<int>(state.range(0));
  write_all(state, [digits](char* out, double v) {
    return meltredox::tables::write_number(out, v, digits);
  });
}
BENCHMARK(digits_number_text)->Arg(6)->Arg(15)->Arg(17);

void digits_std_to_chars(benchmark::State& state) {
  const auto digits = static_cast<int>(state.range(0));
  write_all(state, [digits](char* out, double v) {
    return std::to_chars(out, out + 64, v, std::chars_format::general, digits).ptr;
  });
}
BENCHMARK(digits_std_to_chars)->Arg(6)->Arg(15)->Arg(17);

}  // namespace
