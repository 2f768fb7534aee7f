// The batch program's costs per row, apart from the model: reading number cells, writing
// shortest doubles (against std::to_chars, which it reproduces), and whole rows through the
// table in memory, which is the figure to compare with bench/batch_throughput.sh.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "batch/batch_table.hpp"
#include "batch/decimal_cell.hpp"
#include "batch/shortest_double.hpp"
#include "meltredox/meltredox.hpp"

namespace {

using namespace meltredox::batch;

// Values like those the batch program writes: results of the model with 15 to 17 digits.
std::vector<double> model_results() {
  std::vector<double> values;
  meltredox::MeltInput m;
  m.pressure_kbar = 1.0;
  m.temperature_k = 1473.15;
  m.h2o_total_wt = 1.0;
  m.sio2_wt = 50.0;
  m.al2o3_wt = 15.0;
  m.feo_total_wt = 10.0;
  m.mgo_wt = 8.0;
  m.cao_wt = 11.0;
  m.na2o_wt = 2.5;
  for (int i = 0; i < 256; ++i) {
    m.delta_nno = -2.0 + i / 64.0;
    m.temperature_k = 1273.15 + i;
    const meltredox::RedoxState s = meltredox::iron_redox_state(m, meltredox::OxygenBuffer::NNO);
    for (const double v : {s.fe2o3_wt, s.feo_wt, s.ferric_fraction, s.delta_fmq, s.log_fo2,
                           s.evaluation.k_pol, s.evaluation.hydroxyl, s.evaluation.k19}) {
      values.push_back(v);
    }
  }
  return values;
}

void write_shortest_double(benchmark::State& state) {
  const std::vector<double> values = model_results();
  char out[shortest_double_size];
  for (auto _ : state) {
    for (const double v : values) {
      benchmark::DoNotOptimize(write_shortest(out, v));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(write_shortest_double);

void std_to_chars(benchmark::State& state) {
  const std::vector<double> values = model_results();
  char out[shortest_double_size];
  for (auto _ : state) {
    for (const double v : values) {
      benchmark::DoNotOptimize(std::to_chars(out, out + sizeof out, v).ptr);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(std_to_chars);

void parse_decimal_cell(benchmark::State& state) {
  const std::vector<std::string> cells = {"50.12", "1.53",    "15.02", "10.1",  "0.2",
                                          "7.98",  "11.04",   "2.5",   "0.48",  "0.21",
                                          "1.0",   "1473.15", "1.000", "-0.35", "0.6565"};
  for (auto _ : state) {
    for (const std::string& cell : cells) {
      double value;
      benchmark::DoNotOptimize(parse_decimal(cell, value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells.size()));
}
BENCHMARK(parse_decimal_cell);

// A table of both directions, as bench/melt_table.awk writes it.
std::string melt_table(int rows) {
  std::mt19937 random(583608);
  std::uniform_real_distribution<double> spread(0.95, 1.05);
  std::string table =
      "sample,SiO2,TiO2,Al2O3,FeOT,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_K,P_kbar,DNNO\n";
  const double basalt[] = {50.0, 1.5, 15.0, 10.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 0.5};
  char cell[32];
  for (int i = 0; i < rows; ++i) {
    double w[11];
    for (int k = 0; k < 11; ++k) {
      w[k] = basalt[k] * spread(random);
    }
    table += 'S';
    table += std::to_string(i);
    for (int k = 0; k < 11; ++k) {
      if (k == 3) {
        if (i % 2 == 0) {
          std::snprintf(cell, sizeof cell, ",%.2f,,", w[3]);
        } else {
          std::snprintf(cell, sizeof cell, ",,%.2f,%.2f", w[3] * 0.2, w[3] * 0.8);
        }
      } else {
        std::snprintf(cell, sizeof cell, ",%.2f", w[k]);
      }
      table += cell;
    }
    std::snprintf(cell, sizeof cell, ",%.2f,%.3f,", 1273.15 + (i % 300), (i % 100) / 10.0);
    table += cell;
    if (i % 2 == 0) {
      std::snprintf(cell, sizeof cell, "%.2f", (i % 40) / 10.0 - 2.0);
      table += cell;
    }
    table += '\n';
  }
  return table;
}

void table_rows(benchmark::State& state) {
  const int rows = 10000;
  const std::string table = melt_table(rows);
  for (auto _ : state) {
    std::size_t offset = 0;
    CsvReader reader([&](char* buffer, std::size_t capacity) {
      const std::size_t size = std::min(capacity, table.size() - offset);
      std::memcpy(buffer, table.data() + offset, size);
      offset += size;
      return size;
    });
    std::size_t written = 0;
    CsvWriter writer([&](const char*, std::size_t size) { written += size; });
    BatchTable batch(reader, BatchReport{});
    benchmark::DoNotOptimize(batch.run(writer));
    writer.flush();
    benchmark::DoNotOptimize(written);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(table_rows)->Unit(benchmark::kMillisecond);

}  // namespace
