#include "DeviceNode.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <system_error>

namespace testsupport {
namespace {

bool makeNode(const std::filesystem::path& path, mode_t type, unsigned major, unsigned minor) {
  if (::mknod(path.c_str(), type | 0666, makedev(major, minor)) == 0) {
    // mknod applies the umask; the node is meant to be usable by anyone, as the real ones are.
    ::chmod(path.c_str(), 0666);
    return true;
  }
  if (errno == EPERM || errno == EACCES)
    return false;
  throw std::system_error(errno, std::generic_category(), "mknod " + path.string());
}

}  // namespace

bool makeCharacterDevice(const std::filesystem::path& path, unsigned major, unsigned minor) {
  return makeNode(path, S_IFCHR, major, minor);
}

bool makeBlockDevice(const std::filesystem::path& path, unsigned major, unsigned minor) {
  return makeNode(path, S_IFBLK, major, minor);
}

}  // namespace testsupport
