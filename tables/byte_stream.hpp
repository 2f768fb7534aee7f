#pragma once

#include <cstddef>
#include <functional>

namespace meltredox::tables {

// Where the table comes from and goes to: a file, standard input or output, or memory in tests.
// A reader returns the number of bytes it stored (0 at the end of the input); both throw
// std::runtime_error when the underlying stream fails.
using ReadBytes = std::function<std::size_t(char* buffer, std::size_t capacity)>;
using WriteBytes = std::function<void(const char* data, std::size_t size)>;

}  // namespace meltredox::tables
