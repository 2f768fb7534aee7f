#pragma once

#include "meltredox/columns.hpp"

namespace meltredox::redox {

// How the memory of a column call's arrays lies: each result column must have bytes of its own.
// A result column that shares bytes with an input column (one shifted by a row, say) would be
// read after another thread wrote it, and one that shares them with another result column would
// keep whichever thread wrote last: the results would depend on the thread count.
enum class ColumnRanges {
  apart,          // no result column shares a byte with another column (inputs may share theirs)
  overlapping,    // a result column shares bytes with an input or with another result column
  beyond_memory,  // an array of `rows` values would run past the end of the address space
};

ColumnRanges column_ranges(const InputColumns& input, const ResultColumns& output);

}  // namespace meltredox::redox
