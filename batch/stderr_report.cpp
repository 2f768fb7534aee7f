#include "batch/stderr_report.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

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

// Characters on the screen of UTF-8 text: its bytes but the continuation bytes.
std::size_t screen_width(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) {
    width += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1 : 0;
  }
  return width;
}

// The first `width` characters of UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t width) {
  std::size_t end = 0;
  for (std::size_t shown = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0U) != 0x80U && shown++ == width) {
      break;
    }
  }
  return text.substr(0, end);
}

// The last `width` characters.
std::string_view last_characters(std::string_view text, std::size_t width) {
  const std::size_t total = screen_width(text);
  if (total <= width) {
    return text;
  }
  std::string_view rest = text;
  const std::string_view skipped = first_characters(text, total - width);
  rest.remove_prefix(skipped.size());
  return rest;
}

// The columns of the terminal on standard error, or 0 when it does not say.
std::size_t terminal_columns() {
  winsize size{};
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// The progress line, one character short of the terminal's `columns` (0: unknown), so that it never
// wraps: a line that wraps is redrawn on a new line each time. The file's name is shortened at its
// start first ("…/melts.csv"), then the program's name left out, then the name, then the line cut.
std::string progress_line(const std::string& percent, std::string_view name,
                          const std::string& rows, std::size_t columns) {
  const std::string full =
      std::string(program) + ": " + percent + " of " + std::string(name) + ", " + rows;
  if (columns < 2 || screen_width(full) < columns) {
    return full;
  }
  const std::size_t room = columns - 1;
  constexpr std::size_t shortest_name = 8;
  for (const std::string& lead :
       {std::string(program) + ": " + percent + " of ", percent + " of "}) {
    const std::string whole = lead + std::string(name) + ", " + rows;
    if (screen_width(whole) <= room) {
      return whole;
    }
    const std::size_t around = screen_width(lead) + 1 + 2 + screen_width(rows);
    if (room >= around + shortest_name) {
      return lead + "…" + std::string(last_characters(name, room - around)) + ", " + rows;
    }
  }
  const std::string bare = percent + ", " + rows;
  return std::string(first_characters(bare, room));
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
  const std::string line = progress_line(std::to_string(percent) + "%", input_name_,
                                         std::to_string(rows) + " rows", terminal_columns());
  // Blanks over what a longer line before it left.
  const std::size_t width = screen_width(line);
  const std::size_t blanks = progress_width_ > width ? progress_width_ - width : 0;
  std::fprintf(stderr, "\r%s%*s", line.c_str(), static_cast<int>(blanks), "");
  std::fflush(stderr);
  progress_width_ = width + blanks;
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
