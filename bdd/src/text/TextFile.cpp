#include "TextFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace bdd::detail {

namespace {

std::string reasonOf(int error) {
  return std::generic_category().message(error);
}

// Closes the descriptor on every way out of readTextFile.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { ::close(fd_); }
  int get() const { return fd_; }

 private:
  int fd_;
};

FileUnreadable tooLarge(std::size_t limit) {
  return FileUnreadable{"it holds more than " + byteCount(limit) + ", the most that is read"};
}

}  // namespace

std::optional<std::string> notARegularFile(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return std::nullopt;
    case S_IFDIR:
      return "it is a directory";
    case S_IFIFO:
      return "it is a FIFO, not a regular file";
    case S_IFSOCK:
      return "it is a socket, not a regular file";
    case S_IFBLK:
      return "it is a block device, not a regular file";
    case S_IFCHR:
      return "it is a character device, not a regular file";
    case S_IFLNK:
      return "it is a symbolic link, not a regular file";
    default:
      return "it is not a regular file";
  }
}

std::string byteCount(std::size_t bytes) {
  constexpr std::size_t mebibyte = std::size_t{1} << 20;
  if (bytes >= mebibyte && bytes % mebibyte == 0)
    return std::to_string(bytes / mebibyte) + " MiB (" + std::to_string(bytes) + " bytes)";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

FileRead readTextFile(const std::filesystem::path& file, std::size_t limit) {
  // O_NONBLOCK keeps open() from waiting for a writer when the name is a FIFO, and O_NOCTTY a
  // terminal from becoming the process's own; neither changes how a regular file is read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      return FileMissing{};
    }
    // A socket cannot be opened at all; say what it is rather than "No such device".
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) {
      if (auto kind = notARegularFile(status.st_mode)) {
        return FileUnreadable{std::move(*kind)};
      }
    }
    return FileUnreadable{reasonOf(error)};
  }
  const Descriptor descriptor(fd);

  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    return FileUnreadable{reasonOf(errno)};
  }
  if (auto kind = notARegularFile(status.st_mode)) {
    return FileUnreadable{std::move(*kind)};
  }
  // The size is checked before reading and again while reading: the file may grow meanwhile.
  if (status.st_size > 0 && static_cast<std::uintmax_t>(status.st_size) > limit) {
    return tooLarge(limit);
  }

  FileContents contents{{}, status.st_dev, status.st_ino};
  contents.text.reserve(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)));
  char buffer[8192];
  for (;;) {
    const std::size_t room = limit + 1 - contents.text.size();
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, room));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return FileUnreadable{reasonOf(errno)};
    }
    if (got == 0) {
      break;
    }
    contents.text.append(buffer, static_cast<std::size_t>(got));
    if (contents.text.size() > limit) {
      return tooLarge(limit);
    }
  }
  return contents;
}

}  // namespace bdd::detail
