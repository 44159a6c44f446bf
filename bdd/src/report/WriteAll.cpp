/*
 * Repeats the write until no bytes are left, moving past the part that each call took.
 */
#include "WriteAll.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace bdd::detail {

int writeAll(int fd, const char* data, std::size_t size, WriteCall write) noexcept {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    // A short write is no failure: if 4 of 10 bytes went, the next pass offers the other 6.
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (written == 0) {
      return noProgress;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd writable{fd, POLLOUT, 0};
      if (::poll(&writable, 1, -1) < 0 && errno != EINTR)
        return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace bdd::detail
