#include "batch/file_stream.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace meltredox::batch {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& name) {
  throw std::runtime_error("cannot " + what + " " + name + ": " + std::strerror(errno));
}

}  // namespace

InputFile::InputFile(const std::string& path) {
  if (path == "-") {
    name_ = "standard input";
  } else {
    name_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      fail("open", name_);
    }
    owned_ = true;
  }
  struct stat status {};
  if (::fstat(fd_, &status) == 0) {
    device_ = status.st_dev;
    inode_ = status.st_ino;
    if (S_ISREG(status.st_mode)) {
      size_ = static_cast<std::uint64_t>(status.st_size);
    }
  }
}

InputFile::~InputFile() {
  if (owned_) {
    ::close(fd_);
  }
}

bool InputFile::is_same_file(const std::string& path) const {
  struct stat status {};
  return path != "-" && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         status.st_dev == device_ && status.st_ino == inode_;
}

ReadBytes InputFile::reader() {
  return [fd = fd_, name = name_](char* buffer, std::size_t capacity) -> std::size_t {
    for (;;) {
      const ssize_t got = ::read(fd, buffer, capacity);
      if (got >= 0) {
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) {
        fail("read", name);
      }
    }
  };
}

OutputFile::OutputFile(const std::string& path) {
  if (path == "-") {
    name_ = "standard output";
    return;
  }
  name_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    fail("create", name_);
  }
  owned_ = true;
}

OutputFile::~OutputFile() {
  if (owned_) {
    ::close(fd_);
  }
}

bool OutputFile::is_terminal() const {
  return ::isatty(fd_) == 1;
}

WriteBytes OutputFile::writer() {
  return [fd = fd_, name = name_](const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t put = ::write(fd, data, size);
      if (put < 0) {
        if (errno == EINTR) {
          continue;
        }
        fail("write", name);
      }
      data += put;
      size -= static_cast<std::size_t>(put);
    }
  };
}

void OutputFile::close() {
  if (!owned_) {
    return;
  }
  owned_ = false;
  if (::close(fd_) != 0) {
    fail("write", name_);
  }
}

}  // namespace meltredox::batch
