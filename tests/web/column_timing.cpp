// Times the library's column call on one thread, natively, on a table written by
// tests/web/melt_table.mjs, so that tests/web/benchmark.mjs can set the WebAssembly module's
// time per row beside native code on the same rows.
// Usage: meltredox_web_column_timing TABLE.csv [REPEATS]; prints the median ns per row.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "meltredox/meltredox.hpp"

namespace {

// The generated table's columns after the sample name, in its order.
enum Column {
  // Starts at 0, so each enumerator is also the index of its vector in columns; the order must
  // follow the table's.
  sio2,
  tio2,
  al2o3,
  feot,
  fe2o3,
  feo,
  mno,
  mgo,
  cao,
  na2o,
  k2o,
  p2o5,
  h2o,
  t_k,
  p_kbar,
  dnno,
  dfmq,
  // Stays last, so that it equals the number of columns before it, 17.
  count
};

// Only an empty cell becomes NaN, which main relies on to tell a missing dnno from a given one.
double cell(const std::string& text) {
  return text.empty() ? std::nan("") : std::strtod(text.c_str(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TABLE.csv [REPEATS]\n", argv[0]);
    return 2;
  }
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 7;
  std::ifstream in(argv[1]);
  std::string line;
  std::getline(in, line);  // the header
  std::vector<std::vector<double>> columns(count);
  std::vector<double> offset;
  std::vector<meltredox::Buffer> buffers;
  while (std::getline(in, line)) {
    std::stringstream cells(line);
    std::string text;
    std::getline(cells, text, ',');  // the sample
    for (int c = 0; c < count; ++c) {
      // A getline on a stream already at its end leaves the string as it was, so without this a
      // row with too few cells would repeat its last value instead of giving NaN.
      text.clear();
      std::getline(cells, text, ',');
      columns[c].push_back(cell(text));
    }
    // A row with a dnno value uses it with the NNO buffer, whatever dfmq holds; otherwise dfmq
    // goes with FMQ, even if it is NaN.
    const bool nno = !std::isnan(columns[dnno].back());
    offset.push_back(nno ? columns[dnno].back() : columns[dfmq].back());
    buffers.push_back(nno ? meltredox::Buffer::NNO : meltredox::Buffer::FMQ);
  }
  const std::size_t rows = offset.size();

  meltredox::InputColumns input;
  input.rows = rows;
  // These are pointers into the vectors, taken only once the reading loop is done, because a later
  // push_back could move the data.
  input.sio2_wt = columns[sio2].data();
  input.tio2_wt = columns[tio2].data();
  input.al2o3_wt = columns[al2o3].data();
  input.feot_wt = columns[feot].data();
  input.fe2o3_wt = columns[fe2o3].data();
  input.feo_wt = columns[feo].data();
  input.mno_wt = columns[mno].data();
  input.mgo_wt = columns[mgo].data();
  input.cao_wt = columns[cao].data();
  input.na2o_wt = columns[na2o].data();
  input.k2o_wt = columns[k2o].data();
  input.p2o5_wt = columns[p2o5].data();
  input.h2o_wt = columns[h2o].data();
  input.temperature_k = columns[t_k].data();
  input.pressure_kbar = columns[p_kbar].data();
  input.offset = offset.data();
  input.buffers = buffers.data();

  // Every result column, as the module's benchmark asks for them all.
  std::vector<std::vector<double>> results(19, std::vector<double>(rows));
  std::vector<meltredox::Status> status(rows);
  std::vector<std::int32_t> steps(rows);
  meltredox::ResultColumns output;
  output.status = status.data();
  output.newton_steps = steps.data();
  // Addresses of the output's pointer members, so that the loop below can set them; the list must
  // have as many entries as results, 19.
  double** fields[] = {&output.fe2o3_wt,
                       &output.feo_wt,
                       &output.fe3_fet,
                       &output.ferrous_ferric_ratio,
                       &output.log_fo2,
                       &output.log_fo2_nno,
                       &output.log_fo2_fmq,
                       &output.delta_nno,
                       &output.delta_fmq,
                       &output.k_pol,
                       &output.o_bridging,
                       &output.o_non_bridging,
                       &output.o_free,
                       &output.hydroxyl,
                       &output.structural_term,
                       &output.k18,
                       &output.k19,
                       &output.k20,
                       &output.k21};
  for (std::size_t k = 0; k < results.size(); ++k) {
    *fields[k] = results[k].data();
  }

  std::vector<double> ns_per_row;
  for (int r = 0; r < repeats; ++r) {
    // Only the call lies between the clock readings; reading the table and allocating the results
    // are already done.
    const auto start = std::chrono::steady_clock::now();
    meltredox::calculate_columns(input, output, 1);
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    ns_per_row.push_back(elapsed.count() / static_cast<double>(rows));
  }
  std::sort(ns_per_row.begin(), ns_per_row.end());
  // The middle of the sorted times: index 3 for the default 7 repeats, the upper of the two middle
  // ones for an even number.
  std::printf("%.1f\n", ns_per_row[ns_per_row.size() / 2]);
  return 0;
}
