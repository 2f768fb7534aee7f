/*
 * Turns the split option's text into a row or part count, has tables::split_points work out the
 * cuts from the opened input, and prints them on standard output. The count is checked before the
 * input is opened, so a mistyped one is refused without touching the file. Complaints go to
 * standard error.
 */
#include "batch/split_points_option.hpp"

#include <cstdio>
#include <exception>
#include <string_view>

#include "batch/file_stream.hpp"
#include "tables/split_points.hpp"
#include "tables/whole_number.hpp"

namespace meltredox::batch {

namespace {

constexpr int run_failed = 2;
// Each part is a file of its own, and a run of the program.
constexpr std::uint64_t max_parts = 1'000'000;

// Hands back the exit status so that a caller can report and leave in one statement.
int complain(const std::string& text) {
  std::fprintf(stderr, "meltredox-batch: %s\n", text.c_str());
  return run_failed;
}

}  // namespace

int print_split_points(const std::string& how, const std::string& input_path, char separator) {
  tables::SplitOptions options;
  options.separator = separator;
  std::string_view count = how;
  const bool by_rows = count.starts_with("rows=");
  if (by_rows || count.starts_with("parts=")) {
    // `rows=500` leaves `500`; a bare `8` matches neither prefix, stays whole and counts parts.
    count.remove_prefix(count.find('=') + 1);
  }
  // Zero is refused in both modes; max_parts bounds only a count of parts.
  const tables::WholeNumber number =
      tables::read_whole_number(count, 1, by_rows ? UINT64_MAX : max_parts);
  if (!number.error.empty()) {
    return complain(std::string(by_rows ? "--split-points rows: " : "--split-points: ") +
                    number.error + " (give N parts, or rows=N)");
  }
  try {
    InputFile input(input_path);
    if (by_rows) {
      options.rows_per_part = number.value;
    } else {
      options.parts = number.value;
      // 0 stands for a size the input cannot tell.
      options.size = input.size().value_or(0);
    }
    // The split is complete before the first line is printed, so an exception here leaves standard
    // output empty.
    const tables::TableSplit split = tables::split_points(input.reader(), options);
    std::printf("header %llu", static_cast<unsigned long long>(split.header_lines));
    for (const tables::ByteRange& range : split.header_ranges) {
      std::printf(" %llu %llu", static_cast<unsigned long long>(range.begin),
                  static_cast<unsigned long long>(range.end));
    }
    std::printf("\n");
    for (const tables::TablePart& part : split.parts) {
      std::printf("part %llu %llu %llu %llu %llu\n",
                  static_cast<unsigned long long>(part.bytes.begin),
                  static_cast<unsigned long long>(part.bytes.end),
                  static_cast<unsigned long long>(part.first_row),
                  static_cast<unsigned long long>(part.rows),
                  static_cast<unsigned long long>(part.first_line));
    }
  } catch (const std::exception& error) {
    return complain(error.what());
  }
  return 0;
}

}  // namespace meltredox::batch
