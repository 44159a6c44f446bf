// That a replaced record lasts: the folder is synced after the rename, so that a power loss
// cannot take the new name away. What the file system does cannot be seen from outside, so this
// executable is linked with every call of fsync from the framework passed through `__wrap_fsync`
// below, which notes what each call synced before doing it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "FailureRecord.hpp"
#include "Sandbox.hpp"

namespace {

struct Synced {
  bool folder = false;
  dev_t device = 0;
  ino_t inode = 0;
  ino_t recordInode = 0;  // for a folder: what its entry "failures" was at the time; 0 if none
};

// What the framework synced, in order. Written only by the test's own thread, through the calls
// that the test makes; the one piece of mutable global state here, as the wrapping requires.
std::vector<Synced>& syncs() {
  static std::vector<Synced> calls;
  return calls;
}

}  // namespace

extern "C" int __real_fsync(int fd);

extern "C" int __wrap_fsync(int fd) {
  Synced call;
  struct stat status {};
  if (::fstat(fd, &status) == 0) {
    call.folder = S_ISDIR(status.st_mode);
    call.device = status.st_dev;
    call.inode = status.st_ino;
    struct stat record {};
    if (call.folder && ::fstatat(fd, "failures", &record, AT_SYMLINK_NOFOLLOW) == 0)
      call.recordInode = record.st_ino;
  }
  syncs().push_back(call);
  return __real_fsync(fd);
}

namespace bdd::recordtest {
namespace {

using optionstest::Sandbox;

struct stat statusOf(const std::filesystem::path& file) {
  struct stat status {};
  EXPECT_EQ(::lstat(file.c_str(), &status), 0) << file;
  return status;
}

TEST(FolderSync, TheFolderIsSyncedOnceTheNewRecordHasTakenTheName) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.work() / "failures";
  writeFailureRecord(file, {{"old"}});
  const ino_t oldRecord = statusOf(file).st_ino;
  syncs().clear();

  writeFailureRecord(file, {{"new"}});
  const struct stat folder = statusOf(sandbox.work());
  const ino_t newRecord = statusOf(file).st_ino;
  ASSERT_NE(newRecord, oldRecord);
  ASSERT_EQ(syncs().size(), 2u);  // the new record's contents, then the folder
  EXPECT_FALSE(syncs()[0].folder);
  EXPECT_EQ(syncs()[0].inode, newRecord);
  EXPECT_TRUE(syncs()[1].folder);
  EXPECT_EQ(syncs()[1].device, folder.st_dev);
  EXPECT_EQ(syncs()[1].inode, folder.st_ino);
  EXPECT_EQ(syncs()[1].recordInode, newRecord);
}

TEST(FolderSync, AFirstRecordIsSyncedWithItsFolderToo) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.work() / "failures";
  syncs().clear();
  writeFailureRecord(file, {});
  ASSERT_EQ(syncs().size(), 2u);
  EXPECT_TRUE(syncs()[1].folder);
  EXPECT_EQ(syncs()[1].inode, statusOf(sandbox.work()).st_ino);
  EXPECT_EQ(syncs()[1].recordInode, statusOf(file).st_ino);
}

}  // namespace
}  // namespace bdd::recordtest
