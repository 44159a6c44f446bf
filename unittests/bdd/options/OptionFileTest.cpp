// Option files that exist but cannot be read, and files that are harmlessly absent or empty.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Sandbox.hpp"

namespace bdd::testing {
namespace {

// Puts various things where an option file is looked for, settles, and checks either the exact
// rejection message or the resulting Config. rejectionOf settles with no arguments, so a rejection
// can come only from what the test placed in the sandbox; if there is none, it records a failure
// and returns an empty string. Paths in the expected messages are built from the sandbox's own
// folders, since the message names the full path of the file.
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

TEST(OptionFile, AFifoIsRejectedWithoutWaitingForAWriter) {
  Sandbox sandbox;
  const std::filesystem::path fifo = sandbox.home() / ".bdd";
  // Nothing ever opens the other end. A plain blocking open for reading would wait for a writer,
  // so a regression here shows up as a hanging test rather than a failed one.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(rejectionOf(sandbox),
            "in " + fifo.string() + ": cannot read it: it is not a regular file");
}

TEST(OptionFile, AFileWithoutReadPermissionIsRejectedWithTheReason) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.home() / ".bdd";
  Sandbox::write(file, "--fail-fast");
  std::filesystem::permissions(file, std::filesystem::perms::none);
  // Root can open the file even with all permissions removed. The probe finds out by trying, and
  // the test is skipped when the refusal it needs cannot be produced.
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
    // The lambdas below capture nothing, so they convert to a plain function pointer.
    void (*prepare)(Sandbox&);
  };
  const Case cases[] = {
      {"no files at all",
       [](Sandbox&) {
       }},
      {"home folder missing",
       [](Sandbox& s) {
         // The folder is never created, so there is no .bdd to find beneath it.
         s.environment["HOME"] = (s.root() / "nowhere").string();
       }},
      {"HOME names a plain file",
       [](Sandbox& s) {
         // Here looking up .bdd fails because its parent is not a folder, a different error from a
         // missing file but with the same harmless outcome.
         Sandbox::write(s.root() / "plain", "");
         s.environment["HOME"] = (s.root() / "plain").string();
       }},
      {"dangling link",
       [](Sandbox& s) {
         // The link exists but its target does not; that counts as an absent file, not as an
         // unreadable one.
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
    // The argument shows that settling went on past the files: jobs must be 2 and everything else
    // must equal the default.
    const Settled settled = sandbox.settle({"--jobs", "2"});
    const auto* config = std::get_if<Config>(&settled);
    ASSERT_NE(config, nullptr) << describe(settled);
    Config expected = defaultConfig();
    expected.jobs = 2;
    EXPECT_EQ(*config, expected);
  }
}

TEST(OptionFile, AFileReachedThroughALinkIsRead) {
  Sandbox sandbox;
  Sandbox::write(sandbox.root() / "shared-options", "--fail-on pending");
  // The link itself is not a regular file, so this passes only if the check looks at the link's
  // target.
  std::filesystem::create_symlink(sandbox.root() / "shared-options", sandbox.home() / ".bdd");
  const Settled settled = sandbox.settle({});
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  EXPECT_TRUE(config->failOnPending);
}

TEST(OptionFile, AnUnreadableHomeFileIsRejectedEvenWhenTheCurrentOneIsFine) {
  Sandbox sandbox;
  std::filesystem::create_directory(sandbox.home() / ".bdd");
  // A valid file in the later source must not mask the error in the earlier one.
  Sandbox::write(sandbox.work() / ".bdd", "--fail-fast");
  EXPECT_EQ(rejectionOf(sandbox),
            "in " + (sandbox.home() / ".bdd").string() + ": cannot read it: it is a directory");
}

}  // namespace
}  // namespace bdd::testing
