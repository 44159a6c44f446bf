#pragma once
// A folder of a test's own under the temporary directory, removed with everything in it when the
// value dies. Its name is made by mkdtemp, so tests in parallel processes never share one.

#include <filesystem>
#include <string_view>

namespace testsupport {

class ScratchFolder {
 public:
  // The folder's name starts with `prefix`, which says whose it is when one is left behind.
  explicit ScratchFolder(std::string_view prefix = "unittests");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
