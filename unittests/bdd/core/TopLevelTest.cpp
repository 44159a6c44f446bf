// The top-level handler, run in child processes: exit statuses, what reaches standard error,
// and standard output that fails.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ChildRun.hpp"
#include "Harness.hpp"

namespace bdd::testing {
namespace {

// This and the functions below each play a program's main. They are plain functions because the
// table of cases holds them as function pointers, which cannot carry captures.
void returnsNormally(const Process&) {}
void exitsWithThree(const Process&) {
  throw ExitRequest{3};
}
// Zero also travels as an exception, so the handler must treat it as a success without a message.
void exitsWithZero(const Process&) {
  throw ExitRequest{0};
}
void throwsStandardError(const Process&) {
  throw std::runtime_error("the model is gone");
}
// An int has no `what()`, so the handler can only report an unknown type.
void throwsSomethingElse(const Process&) {
  throw 7;
}

// Prints what it was given, unflushed: the handler's own flush must deliver it.
void echoesItsProcess(const Process& process) {
  // The name is held apart from the arguments: a program started as /some/folder/prog prints
  // "prog" first and then what followed it on the command line.
  process.out.write(process.sources.programName);
  for (const auto& argument : process.sources.arguments)
    process.out.write(" " + argument);
  process.out.write("\n");
}

// A whole run through the runner, as a test program's main does it.
void runsASuite(const Process& process) {
  // Static, so that the lambda below can use the trees without capturing them.
  static const Forest trees = {describe("Suite", {it("passes", [] { shouldBe(true, true); })})};
  // `runSpec` returns a summary even when items fail. Passing it on to `evaluateSummary` is what
  // turns a failed run into exit status 1.
  evaluateSummary(runSpec(
      defaultConfig(),
      [](const BuilderEnvironment&) {
        return SpecResult{keepConfig, trees};
      },
      process));
}

void runsAFailingSuite(const Process& process) {
  static const Forest trees = {it("fails", [] { shouldBe(true, false); })};
  evaluateSummary(runSpec(
      defaultConfig(),
      [](const BuilderEnvironment&) {
        return SpecResult{keepConfig, trees};
      },
      process));
}

// Writes far more than any pipe holds.
void floodsStandardOutput(const Process& process) {
  // 10,000 writes of 1,000 bytes make 10 million bytes.
  const std::string line(1000, 'x');
  for (int i = 0; i < 10'000; ++i)
    process.out.write(line);
  process.out.flush();
}

TEST(TopLevelTest, StatusesAndMessagesOfEveryWayMainCanEnd) {
  struct Case {
    const char* name;
    void (*main)(const Process&);
    int status;
    const char* err;
  };
  const std::vector<Case> cases{
      {"returns", returnsNormally, 0, ""},
      {"requests 3", exitsWithThree, 3, ""},
      {"requests 0", exitsWithZero, 0, ""},
      {"standard error escapes", throwsStandardError, 1, "prog: the model is gone\n"},
      {"something else escapes", throwsSomethingElse, 1, "prog: an exception of unknown type\n"},
      {"a passing suite", runsASuite, 0, ""},
      {"a failing suite", runsAFailingSuite, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildOutcome outcome = runTopLevelInChild(c.main, {"/some/folder/prog"});
    // Checked apart from the status, because a child killed by a signal has no exit status of its
    // own.
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
  }
}

// "x y" has to arrive as one argument. The body returns without flushing, so seeing the line at
// all depends on the handler's flush.
TEST(TopLevelTest, TheRealProcessCarriesTheArgumentsAndTheProgramsName) {
  const ChildOutcome outcome =
      runTopLevelInChild(echoesItsProcess, {"/some/folder/prog", "--match", "x y"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "prog --match x y\n");
}

TEST(TopLevelTest, TheReportOfARunReachesStandardOutput) {
  const ChildOutcome outcome = runTopLevelInChild(runsASuite, {"prog"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.rfind("Suite\n  passes [passed]\n", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.find("1 item, 0 failures\n"), std::string::npos) << outcome.out;
}

// Writing to a pipe without a reader raises a signal that kills a process by default, hence the
// check that the child exited. The failing suite would normally end with 1, so its 0 here shows
// that the closed pipe takes precedence.
TEST(TopLevelTest, AReaderThatStoppedReadingEndsTheRunQuietlyWithZero) {
  for (auto* main : {floodsStandardOutput, runsAFailingSuite}) {
    const ChildOutcome outcome =
        runTopLevelInChild(main, {"/some/folder/prog"}, StandardOutput::closedPipe);
    EXPECT_TRUE(outcome.exited) << "killed by a signal";
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
  }
}

// The passing suite would normally end with 0. Its 1 here shows that a lost report is not passed
// off as a success, even when the output is short.
TEST(TopLevelTest, AFullDeviceOnStandardOutputIsReportedWithOne) {
  for (auto* main : {floodsStandardOutput, runsASuite}) {
    const ChildOutcome outcome =
        runTopLevelInChild(main, {"/some/folder/prog"}, StandardOutput::deviceFull);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind("prog: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find("standard output"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.back(), '\n');
  }
}

}  // namespace
}  // namespace bdd::testing
