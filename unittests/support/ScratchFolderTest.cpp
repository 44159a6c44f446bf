// The scratch folders that tests write in: each one new and no other test's, and gone with all
// it holds when the test is done.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ScratchFolder.hpp"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

TEST(ScratchFolderTest, EachFolderIsNewEmptyAndNoOtherOnes) {
  // Keeps all 200 folders alive together, so each new name must differ from those still on disk.
  // The pointers are needed because a ScratchFolder can be neither copied nor moved.
  std::vector<std::unique_ptr<ScratchFolder>> folders;
  std::set<fs::path> paths;
  for (int i = 0; i < 200; ++i) {
    folders.push_back(std::make_unique<ScratchFolder>("scratch-test"));
    const fs::path& path = folders.back()->path();
    paths.insert(path);
    EXPECT_TRUE(fs::is_directory(path)) << path;
    EXPECT_TRUE(fs::is_empty(path)) << path;
    EXPECT_EQ(path.parent_path(), fs::temp_directory_path());
    EXPECT_THAT(path.filename().string(), testing::StartsWith("scratch-test-"));
  }
  EXPECT_EQ(paths.size(), folders.size());
}

// Where TMPDIR points, for the life of the value.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(const fs::path& folder) {
    // The old value is copied because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TMPDIR"))
      old_ = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryDirectory() {
    // An empty old_ means TMPDIR was unset, which differs from set to an empty string, so it is
    // unset again.
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(ScratchFolderTest, TheFolderIsMadeInTheTemporaryDirectoryTheEnvironmentNames) {
  const ScratchFolder outer("scratch-test");
  // Must come after outer, which belongs in the original directory. Destruction runs in reverse:
  // inner goes first, then TMPDIR is restored, then outer is removed.
  const TemporaryDirectory redirected(outer.path());
  const ScratchFolder inner("scratch-test");
  EXPECT_EQ(inner.path().parent_path(), outer.path());
}

TEST(ScratchFolderTest, EverythingInItGoesWithItEvenWhatATestMadeUnreadable) {
  // Declared outside the block, since the folder's own path dies with it.
  fs::path path;
  {
    const ScratchFolder folder("scratch-test");
    path = folder.path();
    fs::create_directories(path / "locked" / "deeper");
    std::ofstream(path / "locked" / "deeper" / "file") << "text";
    std::ofstream(path / "locked" / "file") << "text";
    // Permissions are taken from the innermost entry outwards: once "locked" has mode 0, an
    // ordinary user can no longer reach "deeper" to change it. The destructor works the other way,
    // opening each directory before stepping into it.
    ASSERT_EQ(::chmod((path / "locked" / "deeper" / "file").c_str(), 0), 0);
    ASSERT_EQ(::chmod((path / "locked" / "deeper").c_str(), 0), 0);
    ASSERT_EQ(::chmod((path / "locked").c_str(), 0), 0);
  }
  EXPECT_FALSE(fs::exists(path)) << path;
}

}  // namespace
}  // namespace testsupport
