#pragma once

#include <cstddef>
#include <cstdint>

#include "meltredox/export.hpp"
#include "meltredox/inputs.hpp"
#include "meltredox/result.hpp"

namespace meltredox {
inline namespace v1 {

// n melts as columns, one contiguous array of n values per quantity, as a table reader or numpy
// holds them. A null pointer stands for a column that is not there.
//
// Each row chooses its calculation as a table does: a row whose offset is a number (not NaN)
// splits its FeOT at that offset above its buffer; a row without an offset but with a Fe3+/ΣFe
// computes the fugacity from FeOT and that fraction; any other row computes the fugacity from
// its Fe2O3 and FeO. NaN in an iron or offset column means "not given in this row".
struct InputColumns {
  std::size_t rows = 0;

  // One column per input of <meltredox/quantities.h> (MELTREDOX_INPUTS), by its member name:
  // the contents in wt%, where a null pointer is 0 in every row and NaN is refused as not finite;
  // the iron, where null or NaN is "not given"; temperature_k and pressure_kbar, required in
  // every row; the offset in log10 units above the row's buffer, null or NaN for no offset.
#define MELTREDOX_INPUT_COLUMN(member, ...) const double* member = nullptr;
  MELTREDOX_INPUTS(MELTREDOX_INPUT_COLUMN)
#undef MELTREDOX_INPUT_COLUMN

  // The buffer of each row; null: `buffer` for all. A byte that is neither NNO nor FMQ refuses
  // the offset rows that read it (ProblemKind::unknown_buffer); rows without an offset ignore it.
  const Buffer* buffers = nullptr;
  Buffer buffer = Buffer::FMQ;
};

// Where the results go: each non-null pointer receives n values, the others are skipped.
struct ResultColumns {
  Status* status = nullptr;
  Quantity* problem_quantity = nullptr;
  ProblemKind* problem_kind = nullptr;
  std::int32_t* newton_steps = nullptr;
  // One column per number of Result (MELTREDOX_RESULT_NUMBERS), by its member name.
#define MELTREDOX_RESULT_COLUMN(member, ...) double* member = nullptr;
  MELTREDOX_RESULT_NUMBERS(MELTREDOX_RESULT_COLUMN)
#undef MELTREDOX_RESULT_COLUMN
};

// Row `row` of the columns, as the column call computes it.
MELTREDOX_API Result calculate_row(const InputColumns& input, std::size_t row);

// Stores one result at position `row` of the result columns.
MELTREDOX_API void store_row(const ResultColumns& output, std::size_t row, const Result& result);

// The number of threads `threads = 0` stands for: every CPU this process may run on (its
// affinity, fewer under a cgroup's CPU quota).
MELTREDOX_API unsigned default_threads();

// Every row of the input into the result columns, on `threads` threads (0: every core), each
// row bit-identical to calculate() of the same melt whatever the thread count. Rows are split
// into contiguous blocks, one per thread; never more threads than cores, and small inputs use
// fewer. Each result column must have memory of its own, shared with no input column and no other
// result column (input columns may share theirs): otherwise it throws std::invalid_argument before
// any row is computed, since a column read after another thread wrote it, or written by two,
// would give results that depend on the thread count. Throws std::runtime_error when a thread
// cannot be started (a process limit), after the threads it started have ended; the result
// columns are then incomplete.
MELTREDOX_API void calculate_columns(const InputColumns& input, const ResultColumns& output,
                                     unsigned threads = 0);

}  // namespace v1
}  // namespace meltredox
