// An item that crashes the process: the lines decided before it reach standard output, standard
// error names the item and the signal, and the process ends by that signal. Each run is a child
// process of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "ChildRun.hpp"
#include "Harness.hpp"

namespace bdd::coretest {
namespace {

using testing::StartsWith;

// UndefinedBehaviorSanitizer would catch the store and end the process itself; the fault is
// what is wanted here.
__attribute__((no_sanitize("null"))) void dereferencesNull() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

// Each frame uses its array after the call returns, so the recursion can become neither a loop
// nor a tail call; the depth test keeps the compiler from calling it endless.
[[gnu::noinline]] int descend(unsigned depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == ~0u)
    return frame[0];
  return descend(depth + 1) + frame[depth % sizeof frame];
}
void overflowsItsStack() {
  descend(0);
}

void aborts() {
  std::abort();
}
void terminates() {
  std::terminate();
}
void raisesSigbus() {
  ::raise(SIGBUS);
}
void raisesSigfpe() {
  ::raise(SIGFPE);
}
void raisesSigill() {
  ::raise(SIGILL);
}

// The crash the next child's item makes; set before the fork.
void (*crash)() = nullptr;

Tree itemAt(std::string requirement, std::uint32_t line, void (*body)(),
            std::optional<Parallelism> parallel = std::nullopt) {
  return Tree::leaf(Item{std::move(requirement),
                         SourceLocation{"spec/crash.cpp", line, 5},
                         parallel,
                         false,
                         {},
                         [body](const RunParameters&, const AroundHook&, const ProgressCallback&) {
                           body();
                           return Result::success();
                         }});
}

void quiet() {}
void crashes() {
  crash();
}

// Two items decided, then one that crashes, then one that never runs.
void runsACrashingSuite(const Process& process) {
  static const Forest trees = {describe(
      "Crashes",
      {itemAt("passes first", 3, quiet),
       describe("λ inside", {itemAt("passes too", 5, quiet), itemAt("crashes", 7, crashes)}),
       itemAt("never runs", 9, quiet)})};
  runToTheVerdict(trees, process);
}

// The same on worker threads: every item of the batch runs on one.
void runsACrashingParallelSuite(const Process& process) {
  static const Forest trees = {describe(
      "Parallel",
      {itemAt("passes first", 3, quiet), itemAt("runs beside", 5, quiet, Parallelism::parallel),
       itemAt("crashes on a worker", 7, crashes, Parallelism::parallel),
       itemAt("runs beside too", 9, quiet, Parallelism::parallel)})};
  runToTheVerdict(trees, process);
}

// An item that forks a child which crashes, as a test of a crash does: the child is not the run.
void forksAChildThatAborts() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::prctl(PR_SET_DUMPABLE, 0);
    std::abort();
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGABRT)
    throw std::runtime_error("the child did not end by SIGABRT");
}

void runsASuiteWhoseItemForksACrashingChild(const Process& process) {
  static const Forest trees = {
      describe("Forks", {itemAt("passes first", 3, quiet),
                         itemAt("forks a child that aborts", 5, forksAChildThatAborts),
                         itemAt("passes after", 7, quiet)})};
  runToTheVerdict(trees, process);
}

TEST(CrashTest, ACrashInAChildThatAnItemForksIsNotTheRunsCrash) {
  const ChildOutcome outcome = runTopLevelInChild(runsASuiteWhoseItemForksACrashingChild, {"prog"});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  // Each line once: the child wrote none of the lines its copy of the report held.
  EXPECT_THAT(outcome.out, StartsWith("Forks\n"
                                      "  passes first [passed]\n"
                                      "  forks a child that aborts [passed]\n"
                                      "  passes after [passed]\n"));
  EXPECT_EQ(outcome.out.find("passes first"), outcome.out.rfind("passes first"));
}

TEST(CrashTest, TheDecidedLinesTheItemAndTheSignalAreToldAndTheProcessEndsByIt) {
  struct Case {
    const char* name;
    void (*crash)();
    int signal;
    const char* signalName;
  };
  const std::vector<Case> cases{
      {"null dereferenced", dereferencesNull, SIGSEGV, "SIGSEGV"},
      {"stack overflowed", overflowsItsStack, SIGSEGV, "SIGSEGV"},
      {"abort", aborts, SIGABRT, "SIGABRT"},
      {"std::terminate", terminates, SIGABRT, "SIGABRT"},
      {"SIGBUS", raisesSigbus, SIGBUS, "SIGBUS"},
      {"SIGFPE", raisesSigfpe, SIGFPE, "SIGFPE"},
      {"SIGILL", raisesSigill, SIGILL, "SIGILL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    crash = c.crash;
    const ChildOutcome outcome = runTopLevelInChild(runsACrashingSuite, {"/some/folder/prog"});
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(outcome.signal, c.signal);
    EXPECT_EQ(outcome.out,
              "Crashes\n"
              "  passes first [passed]\n"
              "  λ inside\n"
              "    passes too [passed]\n");
    // std::terminate says why on standard error before it aborts.
    const std::string told =
        std::string("prog: item Crashes/λ inside/crashes (spec/crash.cpp:7:5) crashed: ") +
        c.signalName + "\n";
    ASSERT_GE(outcome.err.size(), told.size()) << outcome.err;
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - told.size()), told);
    if (c.crash != terminates) {
      EXPECT_EQ(outcome.err, told);
    }
  }
}

TEST(CrashTest, ACrashOnAWorkerThreadIsToldTheSameWay) {
  for (void (*how)() : {dereferencesNull, overflowsItsStack, aborts}) {
    crash = how;
    const ChildOutcome outcome =
        runTopLevelInChild(runsACrashingParallelSuite, {"prog", "--jobs", "2"});
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(outcome.signal, how == aborts ? SIGABRT : SIGSEGV);
    EXPECT_THAT(outcome.out, StartsWith("Parallel\n  passes first [passed]\n"));
    EXPECT_EQ(outcome.err,
              std::string("prog: item Parallel/crashes on a worker (spec/crash.cpp:7:5) "
                          "crashed: ") +
                  (how == aborts ? "SIGABRT" : "SIGSEGV") + "\n");
  }
}

}  // namespace
}  // namespace bdd::coretest
