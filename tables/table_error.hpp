#pragma once

#include <stdexcept>

namespace meltredox::tables {

// A table that cannot be computed at all, or not read further; what() says why, one reason a
// line. Thrown at the header, nothing has been written yet.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace meltredox::tables
