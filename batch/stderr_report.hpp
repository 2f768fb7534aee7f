#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace meltredox::batch {

// Messages of one run on standard error, each line led by the program's name, and the
// progress line: redrawn in place a few times a second, wiped before any other message and at
// the end, so that it never mixes with them.
class StderrReport {
 public:
  // Progress is shown only with a known input size (a file, not a pipe).
  StderrReport(std::string input_name, bool show_progress, std::optional<std::uint64_t> input_size);

  void notice(std::string_view text);
  // The first `shown_row_errors` are written; how many more there were is said once, by finish.
  static constexpr std::uint64_t shown_row_errors = 100;
  void row_error(std::uint64_t line, std::string_view reason);
  void progress(std::uint64_t bytes_consumed, std::uint64_t rows);
  void finish();

 private:
  void clear_progress();

  std::string input_name_;
  bool show_progress_;
  std::uint64_t input_size_ = 0;
  std::uint64_t row_errors_ = 0;
  std::size_t progress_width_ = 0;  // characters of the progress line now on the screen
  std::chrono::steady_clock::time_point last_progress_{};
};

}  // namespace meltredox::batch
