#include "ChildRun.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bdd/TopLevel.hpp>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace bdd::testing {
namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void readBoth(int outFd, int errFd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&out, &err};
  std::array<char, 65536> buffer{};
  int open = (outFd >= 0 ? 1 : 0) + 1;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR)
        continue;
      fail("poll");
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ChildOutcome runTopLevelInChild(void (*main)(const Process&), std::vector<std::string> arguments,
                                StandardOutput output) {
  std::array<int, 2> outPipe{-1, -1};
  std::array<int, 2> errPipe{-1, -1};
  if (::pipe(outPipe.data()) != 0 || ::pipe(errPipe.data()) != 0)
    fail("pipe");
  std::vector<char*> argv;
  for (auto& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (output == StandardOutput::closedPipe) {
    // With no reading end left anywhere, the child's first write to it fails with EPIPE.
    ::close(outPipe[0]);
    outPipe[0] = -1;
  }

  const pid_t child = ::fork();
  if (child < 0)
    fail("fork");
  if (child == 0) {
    int outFd = outPipe[1];
    if (output == StandardOutput::deviceFull)
      outFd = ::open("/dev/full", O_WRONLY);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    if (outPipe[0] >= 0)
      ::close(outPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[0]);
    ::close(errPipe[1]);
    // No option file or variable of the machine's user may change what the child does.
    ::setenv("HOME", "/nonexistent/home/of/bdd/core/tests", 1);
    ::unsetenv("BDD_OPTIONS");
    ::_exit(runTopLevel(static_cast<int>(arguments.size()), argv.data(), main));
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ChildOutcome outcome;
  readBoth(outPipe[0], errPipe[0], outcome.out, outcome.err);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      fail("waitpid");
  }
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
  return outcome;
}

}  // namespace bdd::testing
