/*
 * Finds an output column by a header, ignoring ASCII case, through a map from lowered names to
 * positions in the columns given.
 */
#include "tables/output_name_index.hpp"

#include <algorithm>

namespace meltredox::tables {

namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return out;
}

}  // namespace

OutputNameIndex::OutputNameIndex(std::span<const OutputColumn> columns) : columns_(columns) {
  index_.reserve(columns.size());
  for (std::size_t k = 0; k < columns.size(); ++k) {
    index_.emplace(ascii_lower(columns[k].name), k);  // the first of a name stays
    longest_ = std::max(longest_, columns[k].name.size());
  }
}

const OutputColumn* OutputNameIndex::find(std::string_view header) const {
  // A header longer than the longest output name cannot match, so it is turned away before a
  // lowered copy is made.
  if (header.size() > longest_) {
    return nullptr;
  }
  const auto found = index_.find(ascii_lower(header));
  return found == index_.end() ? nullptr : &columns_[found->second];
}

}  // namespace meltredox::tables
