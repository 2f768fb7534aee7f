#pragma once

#include <string>

namespace meltredox::batch {

// --split-points: where the table at `input_path` may be cut into parts that are computed apart
// (examples/shards.sh makes files of them). `how` is N or parts=N, N parts of about equal size,
// or rows=N, a part every N data rows; `separator` the --delimiter (0: found). Prints
//   header LINES [BEGIN END]...               the input's bytes to put before every part but the
//                                             first, as ranges, and the lines of its header
//   part BEGIN END FIRST_ROW ROWS FIRST_LINE  one line per part: its bytes, its --first-row, its
//                                             data rows and the input line it begins on
// and computes nothing. Returns the exit status: 0, or 2 with the reason said on standard error.
int print_split_points(const std::string& how, const std::string& input_path, char separator);

}  // namespace meltredox::batch
