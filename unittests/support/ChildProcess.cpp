/*
 * Forks a child whose standard streams, signals, folder, limit and environment follow a
 * ChildSetup, then gathers its output and its end. The parent prepares strings, pipes and files
 * first; the child wires them up and leaves through _exit, while the parent drops its write ends,
 * reads, and only then waits. Running a program is the same path with a body that calls execve.
 */
#include "ChildProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ChildStreams.hpp"

extern char** environ;

namespace testsupport {
namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void closeIfOpen(int& fd) {
  if (fd >= 0)
    ::close(fd);
  // The -1 makes a second call do nothing, so ends closed early in runInChild are not closed again
  // by the destructor of Pipe.
  fd = -1;
}

// Both ends close on exec; a child that does not exec closes them itself.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0)
      fail("pipe");
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    closeIfOpen(read);
    closeIfOpen(write);
  }
  // A copy would close the same descriptors twice.
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

int openForWriting(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    fail(("open " + file.string()).c_str());
  return fd;
}

// What `fd` has up to and with its first newline, perhaps a little more; all of it when there is
// no newline.
std::string readFirstLine(int fd) {
  // Text read past the newline is kept: if one read brings "a\nb", all three characters are
  // returned, and runInChild puts them before the rest of the output.
  std::string text;
  std::array<char, 4096> buffer{};
  while (text.find('\n') == std::string::npos) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return text;
}

// The words and the NULL that end an argv or envp; they point into `words`.
std::vector<char*> pointersInto(std::vector<std::string>& words) {
  // The pointers stay good only while `words` is neither resized nor destroyed, so callers keep
  // the vector alive until the child has used them.
  std::vector<char*> pointers;
  for (auto& word : words)
    pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildOutcome runInChild(const ChildSetup& setup, const std::function<int()>& body) {
  // Everything the child needs is made before fork: until `body`, it only calls
  // async-signal-safe functions.
  std::vector<std::string> variables;
  for (const auto& [name, value] : setup.environment)
    variables.push_back(name + "=" + value);
  std::vector<char*> envp = pointersInto(variables);
  const std::string folder = setup.folder ? setup.folder->string() : std::string();

  Pipe out;
  Pipe err;
  // Without a file the target is the pipe itself. With one, the pipe still exists but gets no
  // writer in the child, so the parent reads it as empty.
  int outTarget = out.write;
  if (setup.output == Output::nonBlockingPipe) {
    ::fcntl(out.write, F_SETPIPE_SZ, 4096);
    ::fcntl(out.write, F_SETFL, ::fcntl(out.write, F_GETFL) | O_NONBLOCK);
  } else if (setup.output == Output::closedPipe) {
    closeIfOpen(out.read);  // the first write of the child fails for certain: no reader is left
  }
  if (setup.outputFile)
    outTarget = openForWriting(*setup.outputFile);
  int errTarget = err.write;
  if (setup.errorOutput == ErrorOutput::closedPipe)
    closeIfOpen(err.read);
  if (setup.errorFile)
    errTarget = openForWriting(*setup.errorFile);

  const pid_t child = ::fork();
  if (child < 0)
    fail("fork");
  if (child == 0) {
    for (const int signal : {SIGPIPE, SIGXFSZ})
      ::signal(signal, setup.startsIgnoringWriteSignals ? SIG_IGN : SIG_DFL);
    if (::dup2(outTarget, STDOUT_FILENO) < 0 || ::dup2(errTarget, STDERR_FILENO) < 0)
      ::_exit(126);
    // The copies made by dup2 stay open as 1 and 2; the originals go, or a body that does not exec
    // would hold them. The test below skips ends already set to -1 and spares the standard
    // streams. A target that is the pipe's own write end comes up twice, and its second close
    // merely fails.
    for (const int fd : {out.read, out.write, err.read, err.write, outTarget, errTarget}) {
      if (fd > STDERR_FILENO)
        ::close(fd);
    }
    if (setup.errorOutput == ErrorOutput::closed)
      ::close(STDERR_FILENO);
    if (setup.folder && ::chdir(folder.c_str()) != 0)
      ::_exit(126);
    if (setup.fileSizeLimit) {
      const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(125);
    }
    ::prctl(PR_SET_DUMPABLE, 0);
    // Set before `body` because the one from runProgram passes `environ` to execve. Only the
    // child's copy of the variable changes.
    environ = envp.data();
    ::_exit(body());
  }

  if (outTarget != out.write)
    ::close(outTarget);
  if (errTarget != err.write)
    ::close(errTarget);
  // The parent must give up its write ends before reading: while one is open, the pipe never
  // reports its end and the read would hang.
  closeIfOpen(out.write);
  closeIfOpen(err.write);
  std::string firstLine;
  // Closing the read end here leaves the child's later writes without a reader. readToEnd then
  // gets -1 for this stream and adds nothing to the first line.
  if (setup.output == Output::readerLeavesAfterFirstLine) {
    firstLine = readFirstLine(out.read);
    closeIfOpen(out.read);
  }
  // readToEnd closes what it reads.
  ChildStreams streams = readToEnd(std::exchange(out.read, -1), std::exchange(err.read, -1));
  // Waiting comes after reading, since a child blocked on a full pipe would never end.
  const ChildEnd end = waitForChild(child);
  return ChildOutcome{end.exited, end.exited ? end.status : -1, end.signal, firstLine + streams.out,
                      std::move(streams.err)};
}

ChildOutcome runProgram(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments, const ChildSetup& setup) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = pointersInto(words);
  return runInChild(setup, [&argv] {
    ::execve(argv[0], argv.data(), environ);
    // Reached only when execve fails, as it does not return on success; 127 is also what a shell
    // gives for a command it cannot find.
    return 127;
  });
}

}  // namespace testsupport
