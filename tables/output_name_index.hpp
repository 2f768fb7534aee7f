#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tables/output_columns.hpp"

namespace meltredox::tables {

// The output columns by name, ignoring case as same_ignoring_case does: one look-up per input
// header instead of a search through every output, so that checking a header stays linear in
// its columns however wide it is.
class OutputNameIndex {
 public:
  explicit OutputNameIndex(std::span<const OutputColumn> columns);

  // The first output column named `header`, or null.
  const OutputColumn* find(std::string_view header) const;

 private:
  std::span<const OutputColumn> columns_;
  std::unordered_map<std::string, std::size_t> index_;
  std::size_t longest_ = 0;
};

}  // namespace meltredox::tables
