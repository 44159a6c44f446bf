// Reading and writing the failure record as a file: the record's text is the format's (see
// RecordFormat.hpp); here it is put on disk so that no reader ever sees half of it, and only where
// a record belongs.

#include "FailureRecord.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "../report/WriteAll.hpp"
#include "../text/Quoted.hpp"
#include "../text/TextFile.hpp"
#include "RecordFormat.hpp"

namespace bdd {

namespace {

// Writes all of `text` to `fd`, or sets errno and returns false.
bool writeAll(int fd, std::string_view text) {
  const int error = detail::writeAll(fd, text.data(), text.size());
  if (error != 0)
    errno = error == detail::noProgress ? EIO : error;
  return error == 0;
}

// The most that is read of a record: far beyond the record of any real suite, and a bound on
// what a wrong --failure-report can make a run read.
constexpr std::size_t recordLimit = std::size_t{64} << 20;

// Links followed from a record's name before giving up, as the system does.
constexpr int maxLinks = 40;

// A record that could not be written: a system_error (so that callers can tell it by its code),
// whose text names the file and says why, in our words where the system has none.
class RecordNotWritten final : public std::system_error {
 public:
  RecordNotWritten(int error, const std::string& shownFile, const std::string& reason)
      : std::system_error(error, std::generic_category()),
        message_("cannot write the failure record " + shownFile + ": " + reason) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The process's file mode creation mask, or nullopt where the system does not tell it. Read from
// /proc rather than with umask(), which can only be asked by changing it for a moment, and
// meanwhile every other thread would create its files with the wrong mode.
std::optional<mode_t> fileModeMask() {
  constexpr std::string_view field = "\nUmask:";
  const detail::FileRead read = detail::readTextFile("/proc/self/status", std::size_t{1} << 16);
  const auto* status = std::get_if<detail::FileContents>(&read);
  if (status == nullptr) {
    return std::nullopt;
  }
  const std::size_t at = status->text.find(field);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  const char* digits = status->text.data() + at + field.size();
  const char* end = status->text.data() + status->text.size();
  while (digits != end && *digits == '\t') {
    ++digits;
  }
  unsigned mask = 0;
  const auto [stop, error] = std::from_chars(digits, end, mask, 8);
  if (error != std::errc{} || stop == digits || mask > 0777) {
    return std::nullopt;
  }
  return static_cast<mode_t>(mask);
}

// Where a record is written, and what is there now.
struct Destination {
  std::filesystem::path path;  // the record's name, or the file that its links lead to
  std::optional<struct stat> existing;
};

class RecordWriter {
 public:
  explicit RecordWriter(const std::filesystem::path& file)
      : shown_(detail::escaped(file.native())) {}

  [[noreturn]] void fail(int error) const {
    throw RecordNotWritten(error, shown_, std::generic_category().message(error));
  }
  [[noreturn]] void refuse(int error, const std::string& reason) const {
    throw RecordNotWritten(error, shown_, reason);
  }

  // Follows symbolic links from `file` to the name that is to hold the record: a record goes
  // to the file that a link names, so that the link stays a link.
  Destination destinationOf(std::filesystem::path file) const {
    for (int links = 0; links <= maxLinks; ++links) {
      struct stat status {};
      if (::lstat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) {
          return Destination{std::move(file), std::nullopt};
        }
        fail(errno);
      }
      if (!S_ISLNK(status.st_mode)) {
        return Destination{std::move(file), status};
      }
      std::error_code error;
      const std::filesystem::path target = std::filesystem::read_symlink(file, error);
      if (error) {
        fail(error.value());
      }
      file = target.is_absolute() ? target : file.parent_path() / target;
    }
    fail(ELOOP);
  }

  // Writes into a character device (/dev/null, a terminal) as it stands: replacing one by a
  // regular file would break it for every other program. Opened without blocking, so a device
  // that is not ready fails the write rather than stalling the run.
  void writeIntoDevice(const std::filesystem::path& device, std::string_view text) const {
    const int fd = ::open(device.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      fail(errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
      const int error = errno;
      ::close(fd);
      fail(error);
    }
    if (!S_ISCHR(status.st_mode)) {
      // Something else took the device's name meanwhile.
      ::close(fd);
      refuse(EINVAL,
             detail::notARegularFile(status.st_mode).value_or("it changed while being written"));
    }
    const bool written = writeAll(fd, text);
    const int writeError = errno;
    if (::close(fd) != 0 && written) {
      fail(errno);
    }
    if (!written) {
      fail(writeError);
    }
  }

  // Writes the record to a fresh file beside `file` and renames it over `file` once complete,
  // so a reader sees the old record or the new one, never a part of either.
  void replace(const Destination& destination, std::string_view text) const {
    const std::filesystem::path folder =
        destination.path.has_parent_path() ? destination.path.parent_path() : ".";
    // A short name of fixed length: a name made from the record's own name would not fit when
    // that one is near the system's limit on a name's length.
    std::string temporary = (folder / ".bdd-record-XXXXXX").native();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
      fail(errno);
    }

    // mkstemp makes the file for this user alone. The record gets the old one's mode, or the
    // mode that a new file is made with; where the system does not tell the umask, it stays
    // this user's alone.
    bool done = true;
    if (destination.existing) {
      // The new record keeps the old one's owner (where this user may give it) and mode. The
      // owner first: changing it may clear the set-user-ID and set-group-ID bits.
      const struct stat& old = *destination.existing;
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not permitted: the new record belongs to this user.
      }
      done = ::fchmod(fd, old.st_mode & 07777) == 0;
    } else if (const std::optional<mode_t> mask = fileModeMask()) {
      done = ::fchmod(fd, 0666 & ~*mask) == 0;
    }
    done = done && writeAll(fd, text) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (!done || !closed) {
      ::unlink(temporary.c_str());
      fail(done ? closeError : writeError);
    }
    if (::rename(temporary.c_str(), destination.path.c_str()) != 0) {
      const int renameError = errno;
      ::unlink(temporary.c_str());
      fail(renameError);
    }
    syncFolder(folder);
  }

 private:
  // Makes the rename last: until the folder is synced, a power loss can lose the new name and
  // with it both the new record and the old one. A folder that this user cannot open, or a
  // file system that does not sync folders, is left as it is.
  void syncFolder(const std::filesystem::path& folder) const {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      return;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    if (!synced) {
      fail(error);
    }
  }

  std::string shown_;
};

}  // namespace

std::variant<std::vector<ItemPath>, UnusableRecord> readFailureRecord(
    const std::filesystem::path& file) {
  const std::string prefix =
      "cannot use the failure record " + detail::escaped(file.native()) + ": ";
  if (file.native().find('\0') != std::string::npos) {
    return UnusableRecord{prefix + "its name holds a NUL byte"};
  }
  const detail::FileRead read = detail::readTextFile(file, recordLimit);
  if (std::holds_alternative<detail::FileMissing>(read)) {
    return UnusableRecord{prefix + "it does not exist"};
  }
  if (const auto* unreadable = std::get_if<detail::FileUnreadable>(&read)) {
    return UnusableRecord{prefix + unreadable->reason};
  }
  auto decoded = detail::decodeRecord(std::get<detail::FileContents>(read).text);
  if (auto* malformed = std::get_if<detail::MalformedRecord>(&decoded)) {
    return UnusableRecord{prefix + malformed->problem};
  }
  return std::get<std::vector<ItemPath>>(std::move(decoded));
}

void writeFailureRecord(const std::filesystem::path& file, const std::vector<ItemPath>& failures) {
  const RecordWriter writer(file);
  if (file.empty()) {
    writer.fail(ENOENT);
  }
  if (file.native().find('\0') != std::string::npos) {
    writer.refuse(EINVAL, "its name holds a NUL byte");
  }
  const Destination destination = writer.destinationOf(file);
  const std::string text = detail::encodeRecord(failures);
  if (!destination.existing || S_ISREG(destination.existing->st_mode)) {
    writer.replace(destination, text);
  } else if (S_ISCHR(destination.existing->st_mode)) {
    writer.writeIntoDevice(destination.path, text);
  } else {
    // A FIFO, a socket, a folder or a block device: replacing it would break what uses it, and
    // writing into it could block or damage it.
    writer.refuse(S_ISDIR(destination.existing->st_mode) ? EISDIR : EINVAL,
                  *detail::notARegularFile(destination.existing->st_mode));
  }
}

}  // namespace bdd
