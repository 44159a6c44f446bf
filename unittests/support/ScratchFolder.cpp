/*
 * Makes a uniquely named folder on construction and, on destruction, restores owner permissions
 * before removing the tree, ignoring errors.
 */
#include "ScratchFolder.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace testsupport {

ScratchFolder::ScratchFolder(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp overwrites the X's in place, so pattern holds the real name only after this succeeds.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // Tests take permissions away; give them back so that everything can be removed.
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // permissions() follows links, so without this check a link's target outside the folder would
    // be changed.
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
