#pragma once

// A table's file read by the engine from Python: a file that cannot be opened is Python's
// FileNotFoundError or OSError with its name, and a read error names the file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace meltredox::python {

class InputFile {
 public:
  // Opens `path` for reading from byte `begin` on; sets the Python error and throws
  // error_already_set when it cannot.
  explicit InputFile(const std::string& path, std::uint64_t begin = 0);

  // Up to `capacity` bytes, 0 at the end; std::runtime_error ("path: reason") on a read error.
  std::size_t read(char* buffer, std::size_t capacity);

  // The file's size when it is a regular file, 0 for anything else (a pipe, a device).
  std::uint64_t size() const;

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::string path_;
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace meltredox::python
