#include "ChildRun.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <bdd/TopLevel.hpp>
#include <bdd/bdd.hpp>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "ChildStreams.hpp"

namespace bdd::coretest {
namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// What `fd` has up to and with its first newline, perhaps a little more; all of it when there is
// no newline.
std::string readFirstLine(int fd) {
  std::string text;
  char buffer[4096];
  while (text.find('\n') == std::string::npos) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

void runToTheVerdict(const Forest& trees, const Process& process, Config start) {
  evaluateSummary(runSpec(
      std::move(start),
      [&trees](const BuilderEnvironment&) {
        return SpecResult{keepConfig, trees};
      },
      process));
}

ChildOutcome runTopLevelInChild(void (*main)(const Process&), std::vector<std::string> arguments,
                                StandardOutput output, const ChildSetup& setup) {
  const std::string outFile = setup.outFile ? setup.outFile->string() : std::string();
  std::array<int, 2> outPipe{-1, -1};
  std::array<int, 2> errPipe{-1, -1};
  if (::pipe(outPipe.data()) != 0 || ::pipe(errPipe.data()) != 0)
    fail("pipe");
  std::vector<char*> argv;
  for (auto& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (output == StandardOutput::nonBlockingPipe) {
    ::fcntl(outPipe[1], F_SETPIPE_SZ, 4096);
    ::fcntl(outPipe[1], F_SETFL, ::fcntl(outPipe[1], F_GETFL) | O_NONBLOCK);
  }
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
    if (setup.outFile)
      outFd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (setup.fileSizeLimit) {
      const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (const int signal : {SIGPIPE, SIGXFSZ})
      ::signal(signal, setup.startsIgnoringWriteSignals ? SIG_IGN : SIG_DFL);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    if (outPipe[0] >= 0)
      ::close(outPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[0]);
    ::close(errPipe[1]);
    // A child that crashes leaves no core file behind.
    ::prctl(PR_SET_DUMPABLE, 0);
    // No option file or variable of the machine's user may change what the child does.
    ::setenv("HOME", "/nonexistent/home/of/bdd/core/tests", 1);
    ::unsetenv("BDD_OPTIONS");
    for (const char* locale : {"LC_ALL", "LC_CTYPE", "LANG"})
      ::unsetenv(locale);
    for (const auto& [name, value] : setup.variables)
      ::setenv(name.c_str(), value.c_str(), 1);
    ::_exit(runTopLevel(static_cast<int>(arguments.size()), argv.data(), main));
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  std::string firstLine;
  if (output == StandardOutput::readerLeavesAfterFirstLine) {
    firstLine = readFirstLine(outPipe[0]);
    ::close(outPipe[0]);
    outPipe[0] = -1;
  }
  auto [out, err] = testsupport::readToEnd(outPipe[0], errPipe[0]);
  out.insert(0, firstLine);
  const testsupport::ChildEnd end = testsupport::waitForChild(child);
  ChildOutcome outcome{end.exited, end.exited ? end.status : -1, end.signal, std::move(out),
                       std::move(err)};
  return outcome;
}

}  // namespace bdd::coretest
