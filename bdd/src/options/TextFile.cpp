#include "TextFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

FileRead readTextFile(const std::filesystem::path& file) {
  // O_NONBLOCK keeps open() from waiting for a writer when the name is a FIFO; it has no
  // effect on reading a regular file.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      return FileMissing{};
    }
    return FileUnreadable{reasonOf(error)};
  }
  const Descriptor descriptor(fd);

  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    return FileUnreadable{reasonOf(errno)};
  }
  if (S_ISDIR(status.st_mode)) {
    return FileUnreadable{"it is a directory"};
  }
  if (!S_ISREG(status.st_mode)) {
    return FileUnreadable{"it is not a regular file"};
  }

  FileContents contents{{}, status.st_dev, status.st_ino};
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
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
  }
  return contents;
}

}  // namespace bdd::detail
