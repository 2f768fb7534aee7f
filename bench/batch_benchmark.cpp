// The batch program's costs per row apart from the model: writing numbers in their shortest
// exact form (the table layer's number text against std::to_chars, whose text it gives),
// reading number cells, and whole rows through the table run in memory on one thread, which is
// the figure to compare with bench/batch_throughput.sh.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "meltredox/meltredox.hpp"
#include "tables/csv_table.hpp"
#include "tables/number_cell.hpp"
#include "tables/number_text.hpp"

namespace {

using namespace meltredox::tables;

// Values like those the batch program writes: results of the model with 15 to 17 digits.
std::vector<double> model_results() {
  std::vector<double> values;
  const meltredox::Melt melt{50.0, 1.5, 15.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 1.0};
  for (int i = 0; i < 256; ++i) {
    const meltredox::Result r = meltredox::iron_split(melt, 10.0, {1273.15 + i, 1.0},
                                                      {meltredox::Buffer::NNO, -2.0 + i / 64.0});
    for (const double v :
         {r.fe2o3_wt, r.feo_wt, r.fe3_fet, r.delta_fmq, r.log_fo2, r.k_pol, r.hydroxyl, r.k19}) {
      values.push_back(v);
    }
  }
  return values;
}

void number_text(benchmark::State& state) {
  const std::vector<double> values = model_results();
  char text[meltredox::tables::number_text_size];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(meltredox::tables::write_number(text, values[i++ % values.size()]));
  }
}
BENCHMARK(number_text);

void std_to_chars(benchmark::State& state) {
  const std::vector<double> values = model_results();
  char text[64];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, values[i++ % values.size()]));
  }
}
BENCHMARK(std_to_chars);

void parse_decimal_cell(benchmark::State& state) {
  const std::vector<std::string> cells = {"50.12", "1473.15", "0.2", "-1.85", "11.0", "7.929"};
  std::size_t i = 0;
  double value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parse_decimal(cells[i++ % cells.size()], value));
  }
}
BENCHMARK(parse_decimal_cell);

// Rows of both directions through the whole run in memory, one computing thread.
void table_rows(benchmark::State& state) {
  std::string table =
      "sample,SiO2,TiO2,Al2O3,FeOT,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_K,P_kbar,DNNO\n";
  std::mt19937 random(7);
  std::uniform_real_distribution<double> spread(0.95, 1.05);
  char row[256];
  constexpr int rows = 20000;
  for (int i = 0; i < rows; ++i) {
    const double f = spread(random);
    if (i % 2 == 0) {
      std::snprintf(
          row, sizeof row,
          "S%d,%.2f,1.50,15.00,%.2f,,,0.20,8.00,11.00,2.50,0.50,0.20,1.00,%.2f,1.0,%.2f\n", i,
          50.0 * f, 10.0 * f, 1473.15 * f, f - 1.0);
    } else {
      std::snprintf(
          row, sizeof row,
          "S%d,%.2f,1.50,15.00,,%.2f,%.2f,0.20,8.00,11.00,2.50,0.50,0.20,1.00,%.2f,1.0,\n", i,
          50.0 * f, 1.6 * f, 8.4 / f, 1473.15 * f);
    }
    table += row;
  }
  for (auto _ : state) {
    const auto read = [&table, offset = std::size_t{0}](char* buffer,
                                                        std::size_t capacity) mutable {
      const std::size_t size = std::min(capacity, table.size() - offset);
      std::memcpy(buffer, table.data() + offset, size);
      offset += size;
      return size;
    };
    CsvTable run(read, {}, {});
    std::size_t bytes = 0;
    run.run([&bytes](const char*, std::size_t size) { bytes += size; });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rows);
}
BENCHMARK(table_rows)->Unit(benchmark::kMillisecond);

}  // namespace
