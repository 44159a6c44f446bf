// Option files that exist but cannot be read, and files that are harmlessly absent or empty.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Sandbox.hpp"

namespace bdd::optionstest {
namespace {

using testing::StartsWith;

// Puts something at the path of an option file, or leaves it missing, then settles and compares
// the outcome. Rejections go through rejectionOf, which settles without arguments and returns the
// message; files that are accepted are judged by the Config they lead to. The size limit is tried
// on both files and on BDD_OPTIONS, with texts made by optionsOfSize at the limit and one byte
// above it. A counter of the bytes read by the process shows that a huge file is refused without
// reading it through.
std::string rejectionOf(const Sandbox& sandbox) {
  const Settled settled = sandbox.settle({});
  const auto* rejected = std::get_if<OptionsRejected>(&settled);
  if (rejected == nullptr) {
    ADD_FAILURE() << "expected a rejection, got " << describe(settled);
    return {};
  }
  return rejected->message;
}

TEST(OptionFile, ADirectoryIsRejectedByName) {
  Sandbox sandbox;
  std::filesystem::create_directory(sandbox.work() / ".bdd");
  EXPECT_EQ(rejectionOf(sandbox),
            "in " + (sandbox.work() / ".bdd").string() + ": cannot read it: it is a directory");
}

// Opening a FIFO for reading normally blocks until a writer opens it. Code that did so would hang
// this test instead of failing it.
TEST(OptionFile, AFifoIsRejectedWithoutWaitingForAWriter) {
  Sandbox sandbox;
  const std::filesystem::path fifo = sandbox.home() / ".bdd";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(rejectionOf(sandbox),
            "in " + fifo.string() + ": cannot read it: it is a FIFO, not a regular file");
}

TEST(OptionFile, AFileWithoutReadPermissionIsRejectedWithTheReason) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.home() / ".bdd";
  Sandbox::write(file, "--fail-fast");
  std::filesystem::permissions(file, std::filesystem::perms::none);
  // Permissions don't hold root back, so the file is opened once to see whether they count for
  // this user. If it opens, the rejection can't be provoked and the test is skipped.
  const int probe = ::open(file.c_str(), O_RDONLY);
  if (probe >= 0) {
    ::close(probe);
    GTEST_SKIP() << "this user reads files whatever their permissions (root)";
  }
  EXPECT_EQ(rejectionOf(sandbox), "in " + file.string() + ": cannot read it: Permission denied");
}

TEST(OptionFile, AbsentOrEmptyFilesAddNothing) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as none of the lambdas below captures anything.
    void (*prepare)(Sandbox&);
  };
  const Case cases[] = {
      {"no files at all",
       [](Sandbox&) {
       }},
      {"home folder missing",
       [](Sandbox& s) {
         // The folder itself doesn't exist, so neither does a .bdd in it.
         s.environment["HOME"] = (s.root() / "nowhere").string();
       }},
      {"HOME names a plain file",
       [](Sandbox& s) {
         // Looking up .bdd below a plain file fails with ENOTDIR instead of ENOENT, and this too
         // has to count as an absent file.
         Sandbox::write(s.root() / "plain", "");
         s.environment["HOME"] = (s.root() / "plain").string();
       }},
      {"dangling link",
       [](Sandbox& s) {
         // The link exists but its target doesn't, so the lookup that follows it finds nothing.
         std::filesystem::create_symlink(s.root() / "gone", s.work() / ".bdd");
       }},
      {"empty files",
       [](Sandbox& s) {
         Sandbox::write(s.home() / ".bdd", "");
         Sandbox::write(s.work() / ".bdd", "");
       }},
      {"comments only",
       [](Sandbox& s) {
         Sandbox::write(s.work() / ".bdd", "# nothing\n#\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sandbox;
    c.prepare(sandbox);
    // The option on the command line shows that settling went on past the files to the last
    // source.
    const Settled settled = sandbox.settle({"--jobs", "2"});
    const auto* config = std::get_if<Config>(&settled);
    ASSERT_NE(config, nullptr) << describe(settled);
    // The whole configuration is compared, so a field changed by one of these files would show,
    // not only a wrong jobs.
    Config expected = defaultConfig();
    expected.jobs = 2;
    EXPECT_EQ(*config, expected);
  }
}

TEST(OptionFile, AFileReachedThroughALinkIsRead) {
  Sandbox sandbox;
  Sandbox::write(sandbox.root() / "shared-options", "--fail-on pending");
  // The counterpart of the dangling link: this one has a target, and the options in it count as
  // those of the home file.
  std::filesystem::create_symlink(sandbox.root() / "shared-options", sandbox.home() / ".bdd");
  const Settled settled = sandbox.settle({});
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  EXPECT_TRUE(config->failOnPending);
}

// The bad file is not passed over in favour of the next one: its problem ends the settling
// although the work file could be read.
TEST(OptionFile, AnUnreadableHomeFileIsRejectedEvenWhenTheCurrentOneIsFine) {
  Sandbox sandbox;
  std::filesystem::create_directory(sandbox.home() / ".bdd");
  Sandbox::write(sandbox.work() / ".bdd", "--fail-fast");
  EXPECT_EQ(rejectionOf(sandbox),
            "in " + (sandbox.home() / ".bdd").string() + ": cannot read it: it is a directory");
}

TEST(OptionFile, AByteOrderMarkAtTheStartIsSkipped) {
  for (const bool inHome : {true, false}) {
    SCOPED_TRACE(inHome ? "home" : "current folder");
    Sandbox sandbox;
    // The mark is directly followed by the first option. Were it kept, the first word would not
    // begin with a hyphen and would be refused as an argument.
    Sandbox::write((inHome ? sandbox.home() : sandbox.work()) / ".bdd",
                   "\xEF\xBB\xBF--fail-fast\n--jobs 3\n");
    const Settled settled = sandbox.settle({});
    const auto* config = std::get_if<Config>(&settled);
    ASSERT_NE(config, nullptr) << describe(settled);
    EXPECT_TRUE(config->failFast);
    EXPECT_EQ(config->jobs, 3u);
  }
}

// After a blank the three bytes begin a new word. That word doesn't start with a hyphen, so it is
// reported as an argument with the bytes still in it.
TEST(OptionFile, AByteOrderMarkElsewhereIsPartOfAWord) {
  Sandbox sandbox;
  Sandbox::write(sandbox.work() / ".bdd", "--fail-fast \xEF\xBB\xBF--jobs 3\n");
  EXPECT_EQ(rejectionOf(sandbox), "in " + (sandbox.work() / ".bdd").string() +
                                      ": unexpected argument '\xEF\xBB\xBF--jobs' (no arguments "
                                      "are taken)");
}

// 1 shifted left by 20 is 1048576, the number that the messages name.
constexpr std::size_t mebibyte = std::size_t{1} << 20;

// Options padded with blanks to exactly `size` bytes.
std::string optionsOfSize(std::size_t size) {
  std::string text = "--jobs 3 ";
  // The options take 9 bytes and blanks fill the rest. A size below 9 would cut them off.
  text.resize(size, ' ');
  return text;
}

TEST(OptionFile, UpToOneMebibyteIsReadAndMoreIsRejectedNamingTheLimit) {
  for (const bool inHome : {true, false}) {
    SCOPED_TRACE(inHome ? "home" : "current folder");
    Sandbox sandbox;
    const std::filesystem::path file = (inHome ? sandbox.home() : sandbox.work()) / ".bdd";
    Sandbox::write(file, optionsOfSize(mebibyte));
    const Settled settled = sandbox.settle({});
    const auto* config = std::get_if<Config>(&settled);
    ASSERT_NE(config, nullptr) << describe(settled);
    EXPECT_EQ(config->jobs, 3u);

    // One byte more, and that byte is a blank: the options are the same, so only the size can be
    // the cause.
    Sandbox::write(file, optionsOfSize(mebibyte + 1));
    EXPECT_EQ(
        rejectionOf(sandbox),
        "in " + file.string() +
            ": cannot read it: it holds more than 1 MiB (1048576 bytes), the most that is read");
  }
}

// Bytes this process has read through system calls so far.
std::uintmax_t bytesReadSoFar() {
  // The file is Linux's own and holds pairs such as "rchar: 1234", which the loop reads as a word
  // and a number. rchar counts what read calls returned, even when it came from the page cache and
  // not from the disk.
  std::ifstream io("/proc/self/io");
  std::string field;
  std::uintmax_t value = 0;
  while (io >> field >> value) {
    if (field == "rchar:")
      return value;
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

TEST(OptionFile, AHugeFileIsRejectedWithoutBeingRead) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.work() / ".bdd";
  Sandbox::write(file, "--jobs 3\n");
  // The file grows to 64 MiB and keeps its valid option at the start, so that its size is what
  // gets it rejected.
  std::filesystem::resize_file(file, std::uintmax_t{64} << 20);  // sparse: costs no disk
  const std::uintmax_t before = bytesReadSoFar();
  const std::string rejection = rejectionOf(sandbox);
  const std::uintmax_t read = bytesReadSoFar() - before;
  EXPECT_THAT(rejection,
              StartsWith("in " + file.string() + ": cannot read it: it holds more than 1 MiB"));
  // The difference also takes in the reading of /proc/self/io, so it is not compared with zero.
  // Staying below the limit shows that the size was not found by reading up to it.
  EXPECT_LT(read, mebibyte);
}

TEST(OptionFile, BddOptionsOfUpToOneMebibyteAreTakenAndMoreAreRejectedNamingTheLimit) {
  Sandbox sandbox;
  sandbox.environment["BDD_OPTIONS"] = optionsOfSize(mebibyte);
  const Settled settled = sandbox.settle({});
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  EXPECT_EQ(config->jobs, 3u);

  // The variable has the same limit as the files, but its message has no "cannot read it".
  sandbox.environment["BDD_OPTIONS"] = optionsOfSize(mebibyte + 1);
  EXPECT_EQ(rejectionOf(sandbox),
            "in BDD_OPTIONS: it holds more than 1 MiB (1048576 bytes), the most that is read");
}

}  // namespace
}  // namespace bdd::optionstest
