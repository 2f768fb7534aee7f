// The library's own cost per row: its column call on a table of melts held as raw float64
// columns, timed without any front end. The Python benchmark writes the table and compares the
// package's calls with this figure.
//
// Usage: column_call_timing FILE ROWS THREADS RUNS [BUFFER]
//   FILE holds 17 columns of ROWS native doubles, one after the other, in the order of `order`
//   below (NaN: not given in that row); every row's buffer is BUFFER (FMQ, the default, or NNO).
//   Prints the median of RUNS timed calls, each writing its results into newly allocated
//   columns, in seconds and per row.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "meltredox/columns.hpp"

int main(int argc, char** argv) {
  using namespace meltredox;
  if (argc != 5 &&
      !(argc == 6 && (std::strcmp(argv[5], "FMQ") == 0 || std::strcmp(argv[5], "NNO") == 0))) {
    std::fprintf(stderr, "usage: %s FILE ROWS THREADS RUNS [FMQ|NNO]\n", argv[0]);
    return 2;
  }
  const std::size_t rows = std::strtoull(argv[2], nullptr, 10);
  const auto threads = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  const int runs = std::atoi(argv[4]);

  const std::array<const double * InputColumns::*, 17> order = {
      &InputColumns::sio2_wt,       &InputColumns::tio2_wt, &InputColumns::al2o3_wt,
      &InputColumns::mno_wt,        &InputColumns::mgo_wt,  &InputColumns::cao_wt,
      &InputColumns::na2o_wt,       &InputColumns::k2o_wt,  &InputColumns::p2o5_wt,
      &InputColumns::h2o_wt,        &InputColumns::feot_wt, &InputColumns::fe2o3_wt,
      &InputColumns::feo_wt,        &InputColumns::fe3_fet, &InputColumns::temperature_k,
      &InputColumns::pressure_kbar, &InputColumns::offset};
  std::vector<double> table(order.size() * rows);
  std::ifstream file(argv[1], std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(table.data()),
                 static_cast<std::streamsize>(table.size() * sizeof(double)))) {
    std::fprintf(stderr, "%s: cannot read %zu rows\n", argv[1], rows);
    return 2;
  }
  InputColumns in;
  in.rows = rows;
  in.buffer = argc == 6 && std::strcmp(argv[5], "NNO") == 0 ? Buffer::NNO : Buffer::FMQ;
  for (std::size_t k = 0; k < order.size(); ++k) {
    in.*order[k] = table.data() + k * rows;
  }

  // Every result column, as the Python package asks for them, in memory fresh for each call
  // (uninitialised, as numpy.empty gives it): a caller computing a new table writes into new
  // arrays, and their first touch is part of the cost.
  const std::array<double * ResultColumns::*, 19> results = {&ResultColumns::fe2o3_wt,
                                                             &ResultColumns::feo_wt,
                                                             &ResultColumns::fe3_fet,
                                                             &ResultColumns::ferrous_ferric_ratio,
                                                             &ResultColumns::log_fo2,
                                                             &ResultColumns::log_fo2_nno,
                                                             &ResultColumns::log_fo2_fmq,
                                                             &ResultColumns::delta_nno,
                                                             &ResultColumns::delta_fmq,
                                                             &ResultColumns::k_pol,
                                                             &ResultColumns::o_bridging,
                                                             &ResultColumns::o_non_bridging,
                                                             &ResultColumns::o_free,
                                                             &ResultColumns::hydroxyl,
                                                             &ResultColumns::structural_term,
                                                             &ResultColumns::k18,
                                                             &ResultColumns::k19,
                                                             &ResultColumns::k20,
                                                             &ResultColumns::k21};
  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<double[]> numbers(new double[results.size() * rows]);
    std::unique_ptr<Status[]> status(new Status[rows]);
    std::unique_ptr<Quantity[]> quantity(new Quantity[rows]);
    std::unique_ptr<ProblemKind[]> kind(new ProblemKind[rows]);
    std::unique_ptr<std::int32_t[]> steps(new std::int32_t[rows]);
    ResultColumns out{status.get(), quantity.get(), kind.get(), steps.get()};
    for (std::size_t k = 0; k < results.size(); ++k) {
      out.*results[k] = numbers.get() + k * rows;
    }
    calculate_columns(in, out, threads);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  std::printf("%.6f s, %.1f ns per row\n", median, median * 1e9 / static_cast<double>(rows));
  return 0;
}
