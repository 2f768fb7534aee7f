/*
 * Reads a file's bytes through a C stream, opened in binary mode and optionally from an offset.
 * The constructor reports failure as a Python error and so needs the GIL, while read() throws a
 * plain C++ exception.
 */
#include "python/src/input_file.hpp"

#include <pybind11/pybind11.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#if defined(_WIN32) && !defined(S_ISREG)
#define S_ISREG(mode) (((mode)&_S_IFMT) == _S_IFREG)
#endif

namespace py = pybind11;

namespace meltredox::python {

InputFile::InputFile(const std::string& path, std::uint64_t begin)
    : path_(path), file_(std::fopen(path.c_str(), "rb")) {
  // Seeking is skipped when begin is 0, so a pipe, which cannot seek, can still be opened.
  if (!file_ || (begin > 0 && ::fseeko(file_.get(), static_cast<off_t>(begin), SEEK_SET) != 0)) {
    const int error = errno;
    PyErr_SetFromErrnoWithFilename(error == ENOENT ? PyExc_FileNotFoundError : PyExc_OSError,
                                   path.c_str());
    throw py::error_already_set();
  }
}

std::size_t InputFile::read(char* buffer, std::size_t capacity) {
  const std::size_t got = std::fread(buffer, 1, capacity, file_.get());
  if (got == 0 && std::ferror(file_.get()) != 0) {
    throw std::runtime_error(path_ + ": " + std::strerror(errno));
  }
  return got;
}

std::uint64_t InputFile::size() const {
  struct stat status {};
  // A failed fstat also gives 0, so 0 does not prove the file empty.
  if (::fstat(::fileno(file_.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
    return 0;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace meltredox::python
