// The top-level handler, run in child processes: exit statuses, what reaches standard error,
// and standard output that fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "ChildRun.hpp"
#include "DeviceNode.hpp"
#include "FailureRecord.hpp"
#include "Harness.hpp"

namespace bdd::coretest {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The small mains from here on stand in for a program's own main: runTopLevelInChild runs one of
// them under the top-level handler in a child process, and the tests judge the exit status,
// standard output and standard error that come back. Each main ends in its own way, by returning,
// by an ExitRequest or by another exception.
void returnsNormally(const Process&) {}
void exitsWithThree(const Process&) {
  throw ExitRequest{3};
}
// Zero is worth a case of its own: the request travels as an exception too, yet it must not end
// with 1 as other escaping exceptions do.
void exitsWithZero(const Process&) {
  throw ExitRequest{0};
}
void throwsStandardError(const Process&) {
  throw std::runtime_error("the model is gone");
}
// An int has no what(), so the handler can only report it as an exception of unknown type.
void throwsSomethingElse(const Process&) {
  throw 7;
}

// Prints what it was given, unflushed: the handler's own flush must deliver it.
void echoesItsProcess(const Process& process) {
  process.out.write(process.sources.programName);
  for (const auto& argument : process.sources.arguments)
    process.out.write(" " + argument);
  process.out.write("\n");
}

void runsASuite(const Process& process) {
  static const Forest trees = {describe("Suite", {it("passes", [] { shouldBe(true, true); })})};
  runToTheVerdict(trees, process);
}

void runsAFailingSuite(const Process& process) {
  static const Forest trees = {it("fails", [] { shouldBe(true, false); })};
  runToTheVerdict(trees, process);
}

// Writes far more than any pipe holds.
void floodsStandardOutput(const Process& process) {
  // 10,000 writes of 1,000 bytes make 10,000,000 bytes, the length that the non-blocking test
  // compares against.
  const std::string line(1000, 'x');
  for (int i = 0; i < 10'000; ++i)
    process.out.write(line);
  // Flushing here leaves nothing for the handler's own flush, so a failing output shows while main
  // is still running, unlike in echoesItsProcess.
  process.out.flush();
}

TEST(TopLevelTest, StatusesAndMessagesOfEveryWayMainCanEnd) {
  struct Case {
    const char* name;
    void (*main)(const Process&);
    int status;
    const char* err;
  };
  // An empty err is checked as strictly as a message: a requested status and a failing suite must
  // leave standard error untouched.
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
    // The program is started by its full path while the expected messages begin with "prog: ", so
    // only the last path component may be reported.
    const ChildOutcome outcome = runTopLevelInChild(c.main, {"/some/folder/prog"});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
  }
}

TEST(TopLevelTest, TheRealProcessCarriesTheArgumentsAndTheProgramsName) {
  const ChildOutcome outcome =
      runTopLevelInChild(echoesItsProcess, {"/some/folder/prog", "--match", "x y"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "prog --match x y\n");
}

TEST(TopLevelTest, TheReportOfARunReachesStandardOutput) {
  const ChildOutcome outcome = runTopLevelInChild(runsASuite, {"prog"});
  EXPECT_EQ(outcome.status, 0);
  // Only the start of the report and its count line are pinned; what lies between them is left
  // open.
  EXPECT_THAT(outcome.out, StartsWith("Suite\n  passes [passed]\n"));
  EXPECT_THAT(outcome.out, HasSubstr("1 item, 0 failures\n"));
}

// The failing suite ends with 1 when its report is read, so the 0 expected here shows that a
// departed reader overrides the verdict. The flood covers a write that fails while main is still
// producing output.
TEST(TopLevelTest, AReaderThatStoppedReadingEndsTheRunQuietlyWithZero) {
  for (auto* main : {floodsStandardOutput, runsAFailingSuite}) {
    const ChildOutcome outcome =
        runTopLevelInChild(main, {"/some/folder/prog"}, {.output = Output::closedPipe});
    // SIGPIPE's default action would kill the process at its first write to the closed pipe, and
    // then there would be no exit status to compare.
    EXPECT_TRUE(outcome.exited) << "killed by a signal";
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
  }
}

// A full non-blocking pipe refuses a write with EAGAIN instead of blocking. The output has to wait
// for room and carry on where it stopped, which the flood proves by comparing all of its bytes.
TEST(TopLevelTest, ANonBlockingStandardOutputIsWaitedOnNotAnError) {
  for (auto* main : {floodsStandardOutput, runsASuite}) {
    const ChildOutcome outcome =
        runTopLevelInChild(main, {"/some/folder/prog"}, {.output = Output::nonBlockingPipe});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    if (main == floodsStandardOutput)
      EXPECT_EQ(outcome.out, std::string(10'000'000, 'x'));
    else
      EXPECT_THAT(outcome.out, HasSubstr("1 item, 0 failures\n"));
  }
}

TEST(TopLevelTest, AFullDeviceOnStandardOutputIsReportedWithOne) {
  const ScratchFolder folder;
  const std::filesystem::path full = folder.path() / "full";
  // Creating a device node takes a privilege that ordinary users lack, so the test is skipped for
  // them instead of failing.
  if (!testsupport::makeCharacterDevice(full, 1, 7))
    GTEST_SKIP() << "this user may not make device nodes";
  for (auto* main : {floodsStandardOutput, runsASuite}) {
    const ChildOutcome outcome =
        runTopLevelInChild(main, {"/some/folder/prog"}, {.outputFile = full});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, StartsWith("prog: "));
    EXPECT_THAT(outcome.err, HasSubstr("standard output"));
    EXPECT_EQ(outcome.err.back(), '\n');
  }
}

// echoesItsProcess returns normally without flushing, so the error first shows in the handler's
// flush after main. The status must still become 1, although main itself reported nothing wrong.
TEST(TopLevelTest, OutputLeftBufferedByAMainThatReturnsIsDeliveredOrReported) {
  const ScratchFolder folder;
  const std::filesystem::path full = folder.path() / "full";
  if (!testsupport::makeCharacterDevice(full, 1, 7))
    GTEST_SKIP() << "this user may not make device nodes";
  const ChildOutcome outcome =
      runTopLevelInChild(echoesItsProcess, {"/some/folder/prog"}, {.outputFile = full});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "prog: cannot write to standard output: No space left on device\n");
}

// Writing past the limit raises SIGXFSZ, which kills the process by default; with the signal
// ignored the write fails with EFBIG, the "File too large" below. The echo exceeds the limit as
// well: "prog", a space, 200 characters and a newline make 206 bytes against 100.
TEST(TopLevelTest, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProcess) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder.path() / "out";
  for (auto* main : {floodsStandardOutput, echoesItsProcess}) {
    const ChildOutcome outcome =
        runTopLevelInChild(main, {"/some/folder/prog", std::string(200, 'x')},
                           {.outputFile = file, .fileSizeLimit = 100});
    EXPECT_TRUE(outcome.exited) << "killed by a signal";
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "prog: cannot write to standard output: File too large\n");
    // The bytes that fit under the limit may have been written before the failure, so the file
    // need not be empty.
    EXPECT_LE(std::filesystem::file_size(file), 100u);
  }
}

// A run whose failure record cannot be written, in a folder that does not exist.
void runsASuiteWithARecordInAMissingFolder(const Process& process) {
  // The only item passes, so a status of 1 can come only from the lost record.
  static const Forest trees = {it("passes", [] {})};
  Config start = defaultConfig();
  start.failureReport = "/nonexistent/folder/of/bdd/core/tests/failures";
  runToTheVerdict(trees, process, start);
}

// A closed pipe alone would end the run with 0. The lost record must win over that, with the same
// status and message whether or not the report was read.
TEST(TopLevelTest, ALostRecordIsReportedEvenWhenTheReaderOfTheReportHasGone) {
  for (const auto output : {Output::captured, Output::closedPipe}) {
    SCOPED_TRACE(output == Output::captured ? "read" : "reader gone");
    const ChildOutcome outcome =
        runTopLevelInChild(runsASuiteWithARecordInAMissingFolder, {"prog"}, {.output = output});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(
        outcome.err,
        "prog: cannot write the failure record /nonexistent/folder/of/bdd/core/tests/failures: "
        "No such file or directory\n");
  }
}

// Far more report than a pipe holds: many items with long names, one failing first and one last.
void runsALongSuiteThatFailsFirstAndLast(const Process& process) {
  // The 61 fixed characters of each passing name already add up to 1,220,000 bytes over 20,000
  // items, so the run cannot finish by leaving its report in the pipe.
  static const Forest trees = [] {
    std::vector<Tree> items{it("fails first", [] { shouldBe(true, false); })};
    for (int i = 0; i < 20'000; ++i)
      items.push_back(
          it("passes, and its line is long enough to fill the pipe quickly " + std::to_string(i),
             [] {}));
    // This failure comes after the reader has gone, so finding it in the record proves that the
    // later items were still run.
    items.push_back(it("fails last", [] { shouldBe(false, true); }));
    return Forest{describe("Long", Forest(std::move(items)))};
  }();
  runToTheVerdict(trees, process);
}

// A reader that leaves after the first line (`| head -1`) while a failure record was asked for:
// the run goes on with the report dropped and writes the record whole, then ends as a run whose
// reader went away ends (0), or with 1 and the lost record named when it cannot write it.
TEST(TopLevelTest, AReaderThatLeavesMidRunCostsNoPartOfTheRequestedRecord) {
  for (const bool recordLost : {false, true}) {
    SCOPED_TRACE(recordLost ? "record lost" : "record written");
    const ScratchFolder folder;
    // The folder "no such folder" is never created, so opening the record there fails with "No
    // such file or directory".
    const auto record =
        recordLost ? folder.path() / "no such folder" / "failures" : folder.path() / "failures";
    const ChildOutcome outcome = runTopLevelInChild(runsALongSuiteThatFailsFirstAndLast,
                                                    {"prog", "--failure-report", record.string()},
                                                    {.output = Output::readerLeavesAfterFirstLine});
    EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
    EXPECT_THAT(outcome.out, StartsWith("Long\n"));
    EXPECT_THAT(outcome.out, Not(HasSubstr("fails last")));  // read long after the reader left
    if (recordLost) {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.err, "prog: cannot write the failure record " + record.string() +
                                 ": No such file or directory\n");
      continue;
    }
    // Two items failed, yet the status is 0, because the reader left and the record was written.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    const auto paths = readFailureRecord(record);
    const auto* recorded = std::get_if<std::vector<ItemPath>>(&paths);
    EXPECT_TRUE(recorded != nullptr) << "no record";
    // The check above does not stop the test, so this guard keeps a null pointer from being
    // dereferenced and lets the loop go on.
    if (recorded != nullptr) {
      EXPECT_EQ(*recorded,
                (std::vector<ItemPath>{{"Long", "fails first"}, {"Long", "fails last"}}));
    }
  }
}

// The signals in the ignored set (SigIgn) of a process that an item starts: bit n - 1 stands
// for signal n.
unsigned long long ignoredByAChildProcess() {
  // An ignored signal stays ignored across fork and exec, while a handled one returns to its
  // default. The mask that grep reads, its own, therefore shows what the item's process passed on.
  FILE* child = ::popen("grep '^SigIgn:' /proc/self/status", "r");
  if (child == nullptr)
    throw std::runtime_error("cannot start a child process");
  char line[128] = {};
  const bool read = std::fgets(line, sizeof line, child) != nullptr;
  ::pclose(child);
  // The result is examined only after pclose, so the stream is closed and the child reaped on the
  // failing path too.
  if (!read)
    throw std::runtime_error("no SigIgn line");
  // stoull skips the blank after the label and reads the rest as hexadecimal: "0000000000001000"
  // gives 0x1000, which is bit 12 and so signal 13.
  return std::stoull(std::string(line).substr(std::string("SigIgn:").size()), nullptr, 16);
}

// On Linux for x86, SIGPIPE is 13 and SIGXFSZ is 25, so bits 12 and 24 are set and the mask is
// 0x1001000.
constexpr unsigned long long writeSignals = (1ull << (SIGPIPE - 1)) | (1ull << (SIGXFSZ - 1));

void runsAnItemCheckingThatItsChildrenIgnoreNoWriteSignal(const Process& process) {
  static const Forest trees = {it(
      "starts a process", [] { shouldBe((ignoredByAChildProcess() & writeSignals) == 0, true); })};
  runToTheVerdict(trees, process);
}

void runsAnItemCheckingThatItsChildrenIgnoreBothWriteSignals(const Process& process) {
  static const Forest trees = {it("starts a process", [] {
    // Comparing with the whole mask demands both bits; a test for non-zero would pass with only
    // one of the signals ignored.
    shouldBe((ignoredByAChildProcess() & writeSignals) == writeSignals, true);
  })};
  runToTheVerdict(trees, process);
}

// What the handler does with SIGPIPE and SIGXFSZ for itself reaches no process that an item
// starts: they get the dispositions the program was started with.
TEST(TopLevelTest, ProcessesThatItemsStartGetTheWriteSignalsAsTheProgramGotThem) {
  struct Case {
    const char* name;
    bool startsIgnoring;
    void (*main)(const Process&);
  };
  // The two cases exclude a fixed answer: resetting both signals to their defaults for every child
  // would pass the first and fail the second.
  const Case cases[] = {
      {"started with the defaults", false, runsAnItemCheckingThatItsChildrenIgnoreNoWriteSignal},
      {"started ignoring them", true, runsAnItemCheckingThatItsChildrenIgnoreBothWriteSignals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildOutcome outcome =
        runTopLevelInChild(c.main, {"prog"}, {.startsIgnoringWriteSignals = c.startsIgnoring});
    EXPECT_TRUE(outcome.exited);
    // The check runs inside the child's suite, so a wrong disposition arrives here as status 1,
    // and the printed report tells which item failed.
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  }
}

TEST(TopLevelTest, AReaderThatStoppedReadingEndsTheRunQuietlyHoweverTheProgramStarted) {
  for (const bool startsIgnoring : {false, true}) {
    SCOPED_TRACE(startsIgnoring ? "ignoring SIGPIPE" : "default SIGPIPE");
    std::vector<std::string> arguments{"prog"};
    const ChildOutcome outcome = runTopLevelInChild(
        floodsStandardOutput, arguments,
        {.output = Output::closedPipe, .startsIgnoringWriteSignals = startsIgnoring});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
  }
}

void throwsWithControlCharacters(const Process&) {
  throw std::runtime_error("line one\nline two\x1b[0m");
}

TEST(TopLevelTest, TheReportOfAnEscapingFailureStaysOnOneLine) {
  const ChildOutcome outcome = runTopLevelInChild(throwsWithControlCharacters, {"/x/pro\tg"});
  EXPECT_EQ(outcome.status, 1);
  // The tab in the program's name, the newline and the escape byte each appear as a visible
  // backslash sequence, while the printable "[0m" stays as it is. The only real newline is the one
  // that ends the message.
  EXPECT_EQ(outcome.err, "pro\\tg: line one\\nline two\\x1b[0m\n");
}

}  // namespace
}  // namespace bdd::coretest
