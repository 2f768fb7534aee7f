#include "batch/stderr_report.hpp"

#include <cstdio>
#include <string>
#include <utility>

namespace meltredox::batch {

namespace {

constexpr std::string_view program = "meltredox-batch";
constexpr auto progress_period = std::chrono::milliseconds(250);

void write_line(std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace

StderrReport::StderrReport(std::string input_name, bool show_progress,
                           std::optional<std::uint64_t> input_size)
    : input_name_(std::move(input_name)),
      show_progress_(show_progress && input_size.has_value() && *input_size > 0),
      input_size_(input_size.value_or(0)) {}

void StderrReport::clear_progress() {
  if (progress_width_ > 0) {
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(progress_width_), "");
    progress_width_ = 0;
  }
}

void StderrReport::notice(std::string_view text) {
  clear_progress();
  write_line(text);
}

void StderrReport::row_error(std::uint64_t line, std::string_view reason) {
  if (++row_errors_ > shown_row_errors) {
    return;
  }
  clear_progress();
  write_line(input_name_ + ", line " + std::to_string(line) + ": " + std::string(reason));
}

void StderrReport::progress(std::uint64_t bytes_consumed, std::uint64_t rows) {
  if (!show_progress_) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - last_progress_ < progress_period) {
    return;
  }
  last_progress_ = now;
  const auto percent = static_cast<unsigned>(bytes_consumed * 100 / input_size_);
  const int width = std::fprintf(stderr, "\r%.*s: %u%% of %s, %llu rows",
                                 static_cast<int>(program.size()), program.data(), percent,
                                 input_name_.c_str(), static_cast<unsigned long long>(rows));
  std::fflush(stderr);
  progress_width_ = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
}

void StderrReport::finish() {
  clear_progress();
  if (row_errors_ > shown_row_errors) {
    write_line("... and " + std::to_string(row_errors_ - shown_row_errors) +
               " more rows that could not be computed, not shown here");
    row_errors_ = shown_row_errors;
  }
}

}  // namespace meltredox::batch
