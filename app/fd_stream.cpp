#include "app/fd_stream.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace meltredox::console {

namespace {

// A descriptor left non-blocking by whoever started us (a shared terminal, a pipe) is waited on
// rather than spun on.
void wait_for(int fd, short events) {
  pollfd entry{fd, events, 0};
  while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

ReadResult FdSource::read(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, capacity);
    if (got >= 0) {
      return {static_cast<std::size_t>(got), 0};
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_for(fd_, POLLIN);
    } else if (errno != EINTR) {
      return {0, errno};
    }
  }
}

bool FdSource::ready() {
  pollfd entry{fd_, POLLIN, 0};
  // An error or a hang-up counts as ready: the read that follows reports it without waiting.
  return ::poll(&entry, 1, 0) != 0 && entry.revents != 0;
}

int FdSink::write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd_, data, size);
    if (put >= 0) {
      data += put;
      size -= static_cast<std::size_t>(put);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_for(fd_, POLLOUT);
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace meltredox::console
