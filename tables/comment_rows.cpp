/*
 * Counts the comment lines that would pass for table rows and words one notice about them. check()
 * is called for each comment record and tests its cell count, then its quantity cells; notice()
 * can be asked for at the end. No comment is turned back into a row here.
 */
#include "tables/comment_rows.hpp"

#include <utility>
#include <vector>

#include "tables/header_match.hpp"
#include "tables/number_cell.hpp"

namespace meltredox::tables {

namespace {

constexpr std::size_t lines_named = 10;

}  // namespace

RowLikeComments::RowLikeComments(std::size_t width, std::vector<std::size_t> quantity_columns,
                                 bool decimal_comma)
    : width_(width), quantity_columns_(std::move(quantity_columns)), decimal_comma_(decimal_comma) {
  // Values given for every row (the batch program's --set) come after the table's own columns.
  std::erase_if(quantity_columns_, [width](std::size_t column) { return column >= width; });
}

void RowLikeComments::check(CsvRecord& comment) {
  if (quantity_columns_.empty()) {
    return;
  }
  const std::vector<std::string_view>& cells = comment.cells();
  // With exactly width_ cells, each column kept by the constructor is a valid index below.
  if (cells.size() != width_) {
    return;
  }
  bool any_number = false;
  for (const std::size_t column : quantity_columns_) {
    std::string_view cell = trim_blanks(cells[column]);
    if (column == 0 && cell.starts_with('#')) {
      cell.remove_prefix(1);  // a row left out on purpose, its first cell a quantity
    }
    if (cell.empty()) {
      continue;
    }
    double value = 0.0;
    // One quantity cell that is neither blank nor a number makes the line an ordinary comment.
    if (parse_decimal(cell, value, decimal_comma_) != NumberFault::none) {
      return;
    }
    any_number = true;
  }
  // Commas alone can give the right number of blank cells; such a line is not reported.
  if (!any_number) {
    return;
  }
  // Only the first ten line numbers are stored, while count_ goes on.
  if (lines_.size() < lines_named) {
    lines_.push_back(comment.line);
  }
  ++count_;
}

std::string RowLikeComments::notice() const {
  if (count_ == 0) {
    return {};
  }
  std::string lines;
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    // "and" precedes the last number only when no "more" follows: "3 and 5", but with twelve lines
    // ten numbers joined by commas, then "and 2 more".
    const bool last = k + 1 == lines_.size() && count_ == lines_.size();
    lines += (k == 0 ? "" : last ? " and " : ", ") + std::to_string(lines_[k]);
  }
  if (count_ > lines_.size()) {
    lines += " and " + std::to_string(count_ - lines_.size()) + " more";
  }
  const bool one = count_ == 1;
  return std::string(one ? "line " : "lines ") + lines + (one ? " begins" : " begin") +
         " with '#' and " + (one ? "is" : "are") + " skipped as " +
         (one ? "a comment" : "comments") + ", though " + (one ? "it has" : "each has") +
         " the header's " + std::to_string(width_) +
         " cells and numbers where the quantities are: a sample named #1? Put such a name in "
         "quotes (\"#1\") to compute its row";
}

std::vector<std::size_t> quantity_columns(const std::vector<std::string>& headers) {
  std::vector<std::size_t> columns;
  for (std::size_t c = 0; c < headers.size(); ++c) {
    if (read_header_cell(headers[c]).meaning) {
      columns.push_back(c);
    }
  }
  return columns;
}

}  // namespace meltredox::tables
