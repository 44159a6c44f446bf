// The report reaches its reader as the run goes: a decided item's line can be read while the
// next item still runs, on a terminal and on a pipe.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bdd/TopLevel.hpp>
#include <bdd/bdd.hpp>
#include <string>

#include "ChildRun.hpp"
#include "ChildStreams.hpp"

namespace bdd::coretest {
namespace {

using testing::HasSubstr;
using testing::Not;

// The read end of the gate that the second item waits on, in the child.
int gate = -1;

void runsAFastItemThenOneThatWaits(const Process& process) {
  static const Forest trees = {
      it("first is quick", [] {}),
      it("second waits at the gate",
         [] {
           char opened = 0;
           while (::read(gate, &opened, 1) < 0 && errno == EINTR) {
           }
         }),
  };
  runToTheVerdict(trees, process);
}

enum class Reader { pipe, terminal };

struct Streamed {
  std::string beforeTheGateOpened;  // what could be read while the second item waited
  std::string all;
  testsupport::ChildEnd end;
};

// Runs the two items in a child whose standard output is a pipe or a pseudo-terminal; reads
// what arrives while the second item waits (up to ten seconds), then opens the gate.
Streamed runWithGate(Reader reader) {
  int gateEnds[2];
  if (::pipe(gateEnds) != 0)
    throw std::runtime_error("pipe");
  int readFd = -1;
  int childOut = -1;
  if (reader == Reader::pipe) {
    int ends[2];
    if (::pipe(ends) != 0)
      throw std::runtime_error("pipe");
    readFd = ends[0];
    childOut = ends[1];
  } else {
    readFd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (readFd < 0 || ::grantpt(readFd) != 0 || ::unlockpt(readFd) != 0)
      throw std::runtime_error("no pseudo-terminal");
    childOut = ::open(::ptsname(readFd), O_RDWR | O_NOCTTY);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(childOut, STDOUT_FILENO);
    ::close(childOut);
    ::close(readFd);
    ::close(gateEnds[1]);
    gate = gateEnds[0];
    ::setenv("HOME", "/nonexistent/home/of/bdd/core/tests", 1);
    ::unsetenv("BDD_OPTIONS");
    char name[] = "prog";
    char* argv[] = {name, nullptr};
    ::_exit(runTopLevel(1, argv, runsAFastItemThenOneThatWaits));
  }
  ::close(childOut);
  ::close(gateEnds[0]);
  Streamed streamed;
  pollfd readable{readFd, POLLIN, 0};
  char buffer[4096];
  while (streamed.all.find("first is quick") == std::string::npos &&
         ::poll(&readable, 1, 10'000) > 0) {
    const ssize_t n = ::read(readFd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    streamed.all.append(buffer, static_cast<std::size_t>(n));
  }
  streamed.beforeTheGateOpened = streamed.all;
  ::close(gateEnds[1]);
  // A terminal's reading end answers EIO once the child has closed its side.
  while (true) {
    const ssize_t n = ::read(readFd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    streamed.all.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(readFd);
  streamed.end = testsupport::waitForChild(child);
  return streamed;
}

TEST(StreamingTest, AnItemsLineReachesTheReaderWhileTheNextItemStillRuns) {
  for (const Reader reader : {Reader::pipe, Reader::terminal}) {
    SCOPED_TRACE(reader == Reader::pipe ? "pipe" : "terminal");
    const Streamed streamed = runWithGate(reader);
    EXPECT_THAT(streamed.beforeTheGateOpened, HasSubstr("first is quick"));
    EXPECT_THAT(streamed.beforeTheGateOpened, Not(HasSubstr("second waits")));
    EXPECT_THAT(streamed.all, HasSubstr("2 items, 0 failures"));
    EXPECT_TRUE(streamed.end.exited);
    EXPECT_EQ(streamed.end.status, 0);
  }
}

}  // namespace
}  // namespace bdd::coretest
