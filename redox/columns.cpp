/*
 * Computes whole columns of melts, one row at a time, on one or more threads. calculate_columns
 * first checks how the arrays lie, then gives each thread a contiguous block of rows. For each
 * row, calculate_row picks the calculation from the columns that hold a value there, and store_row
 * writes the outcome. Rows share no mutable state, so their order does not matter. A row that
 * lacks an input gets an invalid_input result and does not stop the others.
 */
#include "meltredox/columns.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include "meltredox/calculate.hpp"
#include "redox/available_cpus.hpp"
#include "redox/column_ranges.hpp"
#include "redox/thread_team.hpp"

namespace meltredox {
inline namespace v1 {

namespace {

// An absent column counts as 0, but a NaN in a present column is passed on as it is, unlike in
// given_at.
double content_at(const double* column, std::size_t row) {
  return column != nullptr ? column[row] : 0.0;
}

// A null column and a NaN cell both mean that the row does not give the value.
bool given_at(const double* column, std::size_t row) {
  return column != nullptr && !std::isnan(column[row]);
}

Result missing(Quantity quantity) {
  Result r;
  r.status = Status::invalid_input;
  r.problem = {quantity, ProblemKind::missing};
  return r;
}

// Rows below this many per thread are not worth a thread of their own.
constexpr std::size_t rows_per_thread_minimum = 2048;

}  // namespace

Result calculate_row(const InputColumns& in, std::size_t row) {
  if (!given_at(in.temperature_k, row)) {
    return missing(Quantity::temperature);
  }
  if (!given_at(in.pressure_kbar, row)) {
    return missing(Quantity::pressure);
  }
  const Conditions at{in.temperature_k[row], in.pressure_kbar[row]};
  Melt melt;
#define MELTREDOX_CONTENT_AT(member, ...) melt.member = content_at(in.member, row);
  MELTREDOX_MELT_CONTENTS(MELTREDOX_CONTENT_AT)
#undef MELTREDOX_CONTENT_AT
  const bool feot = given_at(in.feot_wt, row);
  const bool fe2o3 = given_at(in.fe2o3_wt, row);
  const bool feo = given_at(in.feo_wt, row);

  // The order of these cases is a precedence: an offset wins over a ferric fraction, and that over
  // Fe2O3 with FeO. A row with both an offset and fe3_fet is split at the offset, and its fe3_fet
  // is not read further.
  if (given_at(in.offset, row)) {
    // A buffers column sets the buffer row by row; without one, the single `buffer` serves all
    // rows.
    const Fugacity fugacity{in.buffers != nullptr ? in.buffers[row] : in.buffer, in.offset[row]};
    if (feot) {
      return iron_split(melt, in.feot_wt[row], at, fugacity);
    }
    // An offset row divides FeOT; one that gives its iron only as Fe2O3 and FeO would silently
    // be computed as iron-free.
    Result refused = missing(Quantity::feot);
    if (fe2o3 || feo) {
      refused.problem.kind = ProblemKind::needs_total_iron;
    }
    return refused;
  }
  if (given_at(in.fe3_fet, row)) {
    if (!feot) {
      return missing(Quantity::feot);
    }
    return oxygen_fugacity(melt, Iron::ferric_fraction(in.feot_wt[row], in.fe3_fet[row]), at);
  }
  if (fe2o3 && feo) {
    return oxygen_fugacity(melt, Iron::split(in.fe2o3_wt[row], in.feo_wt[row]), at);
  }
  // Exactly one of the two is given here, and the problem names the other.
  if (fe2o3 != feo) {
    return missing(fe2o3 ? Quantity::feo : Quantity::fe2o3);
  }
  Result nothing;
  nothing.status = Status::invalid_input;
  nothing.problem = {Quantity::none, ProblemKind::needs_iron_state};
  return nothing;
}

void store_row(const ResultColumns& out, std::size_t row, const Result& r) {
  // Result columns the caller left null are skipped.
  const auto put = [row](auto* column, auto value) {
    if (column != nullptr) {
      column[row] = value;
    }
  };
  put(out.status, r.status);
  put(out.problem_quantity, r.problem.quantity);
  put(out.problem_kind, r.problem.kind);
  put(out.newton_steps, static_cast<std::int32_t>(r.newton_steps));
#define MELTREDOX_PUT(member, ...) put(out.member, r.member);
  MELTREDOX_RESULT_NUMBERS(MELTREDOX_PUT)
#undef MELTREDOX_PUT
}

unsigned default_threads() {
  return redox::available_cpus();
}

void calculate_columns(const InputColumns& input, const ResultColumns& output, unsigned threads) {
  // Must come before any thread starts, so that a refused call has written nothing.
  switch (redox::column_ranges(input, output)) {
    case redox::ColumnRanges::apart:
      break;
    case redox::ColumnRanges::overlapping:
      throw std::invalid_argument(
          "calculate_columns: a result column shares memory with an input column or another "
          "result column: the results would depend on the threads; give each result an array of "
          "its own");
    case redox::ColumnRanges::beyond_memory:
      throw std::invalid_argument(
          "calculate_columns: an array of `rows` values would run past the end of memory");
  }
  const std::size_t n = input.rows;
  // The quotient caps the threads: 5000 rows give 5000 / 2048 = 2, so at most two. Below 4096 rows
  // the work stays on the calling thread.
  const unsigned count = redox::thread_count(threads, n / rows_per_thread_minimum);
  // Contiguous blocks: each thread writes its own range of every result column.
  const std::size_t block = (n + count - 1) / count;
  redox::run_on_threads(count, [&](unsigned t) {
    const std::size_t begin = std::min(n, t * block);
    const std::size_t end = std::min(n, begin + block);
    for (std::size_t i = begin; i < end; ++i) {
      store_row(output, i, calculate_row(input, i));
    }
  });
}

}  // namespace v1
}  // namespace meltredox
