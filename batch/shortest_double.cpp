#include "batch/shortest_double.hpp"

#include <charconv>

namespace meltredox::batch {

char* write_shortest(char* out, double value) {
  return std::to_chars(out, out + shortest_double_size, value).ptr;
}

}  // namespace meltredox::batch
