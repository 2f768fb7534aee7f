#include "batch/file_stream.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace meltredox::batch {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& name) {
  throw std::runtime_error("cannot " + what + " " + name + ": " + std::strerror(errno));
}

// The temporary output file, for the signal handler: a fixed buffer, since a handler may only
// make async-signal-safe calls.
char pending_temporary[PATH_MAX + 1];

extern "C" void remove_temporary_and_stop(int signal_number) {
  if (pending_temporary[0] != '\0') {
    ::unlink(pending_temporary);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void watch_signals(const std::string& path) {
  if (path.size() > PATH_MAX) {
    return;
  }
  std::memcpy(pending_temporary, path.c_str(), path.size() + 1);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    std::signal(signal_number, remove_temporary_and_stop);
  }
}

void forget_temporary() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    std::signal(signal_number, SIG_DFL);
  }
  pending_temporary[0] = '\0';
}

}  // namespace

void open_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // open() takes the lowest free descriptor, which is this one.
      ::open("/dev/null", fd == 1 ? O_RDONLY : O_RDWR);
    }
  }
}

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
    regular_ = S_ISREG(status.st_mode);
    if (regular_) {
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
  return regular_ && path != "-" && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         status.st_dev == device_ && status.st_ino == inode_;
}

bool InputFile::is_same_file(int fd) const {
  struct stat status {};
  return regular_ && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
         status.st_dev == device_ && status.st_ino == inode_;
}

tables::ReadBytes InputFile::reader() {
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
  std::string target = path;
  struct stat status {};
  bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) {
      fail("open", name_);
    }
    owned_ = true;
    return;
  }
  if (exists) {
    // Through a symbolic link to the file it names, which is the one to replace.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = directory + "." + base + ".XXXXXX";
  fd_ = ::mkstemp(temporary.data());
  if (fd_ < 0) {
    fail("create", name_);
  }
  owned_ = true;
  final_path_ = target;
  temporary_path_ = temporary;
  watch_signals(temporary_path_);
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  // The permissions a new file gets, or those of the file it replaces.
  mode_t mode = exists ? status.st_mode & 07777 : 0666;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(fd_, mode);
}

OutputFile::~OutputFile() {
  if (owned_) {
    ::close(fd_);
  }
  if (!temporary_path_.empty()) {
    ::unlink(temporary_path_.c_str());
    forget_temporary();
  }
}

tables::WriteBytes OutputFile::writer() {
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

void OutputFile::commit() {
  if (!owned_) {
    return;
  }
  owned_ = false;
  if (::close(fd_) != 0) {
    fail("write", name_);
  }
  if (!temporary_path_.empty()) {
    if (::rename(temporary_path_.c_str(), final_path_.c_str()) != 0) {
      fail("write", name_);
    }
    temporary_path_.clear();
    forget_temporary();
  }
}

}  // namespace meltredox::batch
