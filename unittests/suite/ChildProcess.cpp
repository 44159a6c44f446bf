/*
 * Starts a program with fork and execve, its output and error wired to pipes, files or a device,
 * then collects both streams and the way it ended. Arguments, environment and descriptors are made
 * ready first, the child only installs them, and the parent closes its write ends, reads to the
 * end and waits, in that order.
 */
#include "ChildProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "ChildStreams.hpp"

namespace suite {
namespace {

// Reads errno, so it must be called straight after the failing call.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    std::array<int, 2> ends{};
    // Close-on-exec keeps the pipe ends out of the new program; the copies that dup2 makes lack
    // the flag and survive.
    if (::pipe2(ends.data(), O_CLOEXEC) != 0)
      fail("pipe");
    read = ends[0];
    write = ends[1];
  }
};

int openForWriting(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    fail("open for the child");
  return fd;
}

void closeIfOpen(int& fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

}  // namespace

Outcome runChild(const Launch& launch) {
  // Everything the child needs is prepared before fork: it only calls async-signal-safe code.
  std::vector<std::string> argStorage{launch.program.string()};
  // The strings must all be in place before pointers to them are taken, since growing the vector
  // could move them.
  argStorage.insert(argStorage.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (auto& arg : argStorage)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStorage;
  for (const auto& [name, value] : launch.environment)
    envStorage.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : envStorage)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string folder = launch.folder.string();

  Pipe err;
  Pipe out;
  int outTarget = out.write;
  if (launch.output == Output::closedPipe) {
    closeIfOpen(out.read);  // the first write of the child fails for certain: no reader is left
  } else if (launch.output == Output::deviceFull) {
    outTarget = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (outTarget < 0)
      fail("open /dev/full");
  }
  // A file takes precedence over whatever the output mode chose above.
  if (launch.outputFile)
    outTarget = openForWriting(*launch.outputFile);
  int errTarget = err.write;
  if (launch.errorOutput == ErrorOutput::closedPipe)
    closeIfOpen(err.read);
  if (launch.errorFile)
    errTarget = openForWriting(*launch.errorFile);
  const bool closeErr = launch.errorOutput == ErrorOutput::closed;

  const pid_t pid = ::fork();
  if (pid < 0)
    fail("fork");
  if (pid == 0) {
    // The child starts with the default action for a broken pipe and for a file grown too
    // large, as from a shell.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    // The exit codes 125, 126 and 127 tell which step failed. _exit skips the parent's exit
    // handlers and buffered output, which the child has inherited.
    if (::dup2(outTarget, STDOUT_FILENO) < 0 || ::dup2(errTarget, STDERR_FILENO) < 0 ||
        ::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    if (closeErr)
      ::close(STDERR_FILENO);
    if (launch.fileSizeLimit) {
      const rlimit limit{*launch.fileSizeLimit, *launch.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(125);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }

  // Only a separately opened target is closed here; the pipe's own end is closed below, and must
  // not be closed twice.
  if (outTarget != out.write)
    ::close(outTarget);
  if (errTarget != err.write)
    ::close(errTarget);
  // While the parent holds a write end, reading would never reach the end of the stream.
  closeIfOpen(out.write);
  closeIfOpen(err.write);
  testsupport::ChildStreams streams = testsupport::readToEnd(out.read, err.read);
  // Waiting comes after reading: a child that had filled a pipe would block, and never end.
  const testsupport::ChildEnd end = testsupport::waitForChild(pid);
  return Outcome{end.exited ? end.status : -1, end.signal, std::move(streams.out),
                 std::move(streams.err)};
}

}  // namespace suite
