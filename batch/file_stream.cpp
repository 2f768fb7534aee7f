#include "batch/file_stream.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

namespace meltredox::batch {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& name) {
  throw std::runtime_error("cannot " + what + " " + name + ": " + std::strerror(errno));
}

// The signals whose default action ends the program and that a handler may catch: the ones
// that reach a long run from outside (a terminal, kill, nohup's parent, a timer, a resource
// limit, a reader that went away), and the abort of an error that nothing caught.
constexpr int terminating_signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGABRT, SIGTERM,
                                       SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE, SIGXCPU,
                                       SIGXFSZ, SIGVTALRM, SIGPROF};
constexpr std::size_t signal_count = std::size(terminating_signals);

// The temporary output file, for the signal handler: a fixed buffer filled in before the
// handler may read it, since a handler may only make async-signal-safe calls.
char pending_temporary[PATH_MAX + 1];
volatile std::sig_atomic_t temporary_pending = 0;
// Once the output is renamed into place the run has succeeded: a signal then would end the
// program with the status of an interrupted run and the new file in place, which the caller
// would take for the earlier one. From then on a signal is only noted, and the run ends as
// finished.
volatile std::sig_atomic_t output_committed = 0;
volatile std::sig_atomic_t late_signal = 0;
// What each signal did before the handler was set, to be restored after; a signal the caller
// ignores (nohup's SIGHUP, a `trap '' INT`) is left ignored and gets no handler.
struct sigaction previous_actions[signal_count];
bool handled[signal_count];

extern "C" void remove_temporary_and_stop(int signal_number) {
  if (output_committed != 0) {
    late_signal = signal_number;
    return;
  }
  if (temporary_pending != 0) {
    ::unlink(pending_temporary);
  }
  // The default action, now that nothing is left behind, so that the caller sees which signal
  // ended the run (128 + N in a shell). The signal is blocked in its handler: it arrives, and
  // ends the program, as the handler returns.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
}

sigset_t watched_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : terminating_signals) {
    sigaddset(&set, signal_number);
  }
  return set;
}

// Runs `change` with the watched signals held back in this thread (the only one when the
// output is opened; the rows' threads have ended when it is closed), so that no signal meets
// the handlers and the pending name half changed.
template <typename Change>
void with_signals_held(Change&& change) {
  const sigset_t watched = watched_set();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &watched, &before);
  change();
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void restore_signals() {
  temporary_pending = 0;
  for (std::size_t i = 0; i < signal_count; ++i) {
    if (handled[i]) {
      ::sigaction(terminating_signals[i], &previous_actions[i], nullptr);
      handled[i] = false;
    }
  }
}

// Creates the temporary file from `name_template` (ending in XXXXXX, filled in) and, in the
// same step, has the terminating signals remove it: no signal can fall between the two.
int create_watched_temporary(std::string& name_template) {
  if (name_template.size() > PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = -1;
  with_signals_held([&] {
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_stop;
    action.sa_mask = watched_set();  // one handler at a time
    for (std::size_t i = 0; i < signal_count; ++i) {
      ::sigaction(terminating_signals[i], nullptr, &previous_actions[i]);
      handled[i] = previous_actions[i].sa_handler != SIG_IGN;
      if (handled[i]) {
        ::sigaction(terminating_signals[i], &action, nullptr);
      }
    }
    fd = ::mkstemp(name_template.data());
    const int error = errno;
    if (fd >= 0) {
      std::memcpy(pending_temporary, name_template.c_str(), name_template.size() + 1);
      temporary_pending = 1;
    } else {
      restore_signals();
    }
    errno = error;
  });
  return fd;
}

void forget_temporary() {
  with_signals_held(restore_signals);
}

// Whether an existing file is one not to replace unasked: this user may not write it, or no
// one may (chmod 444), which the superuser's access() would not tell.
bool read_only(const struct stat& status, const std::string& path) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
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
      modified_seconds_ = status.st_mtim.tv_sec;
      modified_nanoseconds_ = status.st_mtim.tv_nsec;
      // Standard input may have been read from already: (head -1; meltredox-batch) < file.
      const off_t start = ::lseek(fd_, 0, SEEK_CUR);
      start_offset_ = start > 0 ? static_cast<std::uint64_t>(start) : 0;
    }
  }
}

void InputFile::check_unchanged() const {
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    fail("read", name_);
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const bool same_time =
      status.st_mtim.tv_sec == modified_seconds_ && status.st_mtim.tv_nsec == modified_nanoseconds_;
  const std::uint64_t expected = *size_ > start_offset_ ? *size_ - start_offset_ : 0;
  if (size == *size_ && bytes_read_ == expected && same_time) {
    return;
  }
  std::string what;
  if (size != *size_) {
    what =
        "its size went from " + std::to_string(*size_) + " to " + std::to_string(size) + " bytes";
  } else if (bytes_read_ != expected) {
    what = std::to_string(bytes_read_) + " of its " + std::to_string(expected) + " bytes were read";
  } else {
    what = "it was written to";
  }
  throw std::runtime_error(name_ + " changed while it was read (" + what +
                           "): the table is not a whole one; run again once nothing writes to "
                           "the file, or on a copy of it");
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
  // The file outlives its reader: it is kept for the whole run.
  return [this](char* buffer, std::size_t capacity) -> std::size_t {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, capacity);
      if (got > 0) {
        bytes_read_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
      }
      if (got == 0) {
        if (regular_ && capacity > 0) {
          check_unchanged();
        }
        return 0;
      }
      if (errno != EINTR) {
        fail("read", name_);
      }
    }
  };
}

OutputFile::OutputFile(const std::string& path, bool force) {
  if (path == "-") {
    name_ = "standard output";
    return;
  }
  name_ = path;
  std::string target = path;
  struct stat status {};
  const bool exists = ::lstat(path.c_str(), &status) == 0;
  if (exists && S_ISLNK(status.st_mode) && ::stat(path.c_str(), &status) != 0) {
    // Replacing the link would put a file where the user keeps a link; creating the file it
    // names would write somewhere the user did not name.
    const int error = errno;
    std::string points_to(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), points_to.data(), points_to.size());
    points_to.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    throw std::runtime_error("will not write " + name_ + ": it is a symbolic link to " + points_to +
                             ", which cannot be followed (" + std::strerror(error) + ")");
  }
  if (exists && !S_ISREG(status.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) {
      fail("open", name_);
    }
    owned_ = true;
    return;
  }
  if (exists) {
    // Through a symbolic link to the file it names, which is the one to replace: the link
    // stays, and the temporary file is made beside its target so that the rename is one step.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
    if (!force && read_only(status, target)) {
      throw std::runtime_error("will not replace " + name_ +
                               ": it is read-only (--force replaces it)");
    }
  }
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = directory + "." + base + ".XXXXXX";
  fd_ = create_watched_temporary(temporary);
  if (fd_ < 0) {
    fail("create", name_);
  }
  owned_ = true;
  final_path_ = target;
  temporary_path_ = temporary;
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
    // The rename and the handlers' change of mind in one step, so that no signal falls between
    // them; the handlers stay, noting signals, to the end of the program.
    int error = 0;
    with_signals_held([&] {
      if (::rename(temporary_path_.c_str(), final_path_.c_str()) != 0) {
        error = errno;
        return;
      }
      temporary_pending = 0;
      output_committed = 1;
    });
    if (error != 0) {
      errno = error;
      fail("write", name_);
    }
    temporary_path_.clear();
  }
}

int OutputFile::signal_after_commit() {
  return late_signal;
}

}  // namespace meltredox::batch
