#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/csv_reader.hpp"

namespace meltredox::tables {

// Comment lines that look like rows of the table. A '#' first on a line makes it a comment, and
// so a sample named "#1" takes its row out of the table with it. Such a line stays a comment
// (a '#' is also how a row is left out on purpose), but one with the header's number of cells
// and a number, or nothing, in every cell of a quantity column (a leading '#' aside) is named in
// a notice, so that no row goes without a word.
class RowLikeComments {
 public:
  // `quantity_columns`: the header's columns that are read as quantities, from 0.
  RowLikeComments(std::size_t width, std::vector<std::size_t> quantity_columns, bool decimal_comma);

  // Looks at a comment record of the table's body.
  void check(CsvRecord& comment);

  // The notice naming those lines, or "" when there were none.
  std::string notice() const;

 private:
  std::size_t width_;
  std::vector<std::size_t> quantity_columns_;
  bool decimal_comma_;
  std::vector<std::uint64_t> lines_;  // the first few, for the notice
  std::uint64_t count_ = 0;
};

// The columns of `headers` that name a quantity, as a table's layout reads them.
std::vector<std::size_t> quantity_columns(const std::vector<std::string>& headers);

}  // namespace meltredox::tables
