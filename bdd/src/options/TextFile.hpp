#pragma once
// Reading a whole small text file (an option file, a failure record) with a precise reason when
// it cannot be read. A missing file is an answer of its own, not a failure: both callers treat
// it differently from an unreadable one.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <variant>

namespace bdd::detail {

struct FileContents {
  std::string text;
  // Identity of the file read, so that two names for one file can be recognised.
  dev_t device;
  ino_t inode;
};

struct FileMissing {};

struct FileUnreadable {
  std::string reason;  // e.g. "Permission denied", "it is a directory"
};

using FileRead = std::variant<FileContents, FileMissing, FileUnreadable>;

// Reads `file` whole. Only regular files are read: a directory, a FIFO or a device is
// unreadable, so that naming one by mistake can neither block nor read forever.
FileRead readTextFile(const std::filesystem::path& file);

}  // namespace bdd::detail
