/*
 * Drains a child's two output pipes with one poll loop, then turns its wait status into an exit
 * code or a signal; call readToEnd before waitForChild, since a child blocked on a full pipe never
 * ends.
 */
#include "ChildStreams.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace testsupport {
namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

ChildStreams readToEnd(int outFd, int errFd) {
  ChildStreams streams;
  std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&streams.out, &streams.err};
  std::array<char, 65536> buffer{};
  int open = (outFd >= 0 ? 1 : 0) + (errFd >= 0 ? 1 : 0);
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR)
        continue;
      fail("poll");
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Any event leads to a read, not just POLLIN: a closed pipe may report only POLLHUP, and the
      // read returning 0 is what ends that stream.
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so the other stream can go on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return streams;
}

ChildEnd waitForChild(pid_t child) {
  int status = 0;
  // A signal handled here can interrupt the wait, so EINTR retries.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      fail("waitpid");
  }
  ChildEnd end;
  end.exited = WIFEXITED(status);
  if (end.exited)
    end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    end.signal = WTERMSIG(status);
  return end;
}

}  // namespace testsupport
