#pragma once
// Reading a whole small text file (an option file, a failure record) with a precise reason when
// it cannot be read. A missing file is an answer of its own, not a failure: both callers treat
// it differently from an unreadable one.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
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

// Reads `file` whole, when it holds at most `limit` bytes. Only regular files are read: a
// directory, a FIFO or a device is unreadable, so that naming one by mistake can neither block
// nor read forever. A file larger than `limit` is unreadable, and no more than `limit` + 1 of
// its bytes are ever read.
FileRead readTextFile(const std::filesystem::path& file, std::size_t limit);

// "it is a directory", "it is a FIFO, not a regular file", ... for a file type (the S_IFMT bits
// of a mode) other than a regular file; nullopt for a regular file.
std::optional<std::string> notARegularFile(mode_t mode);

// A byte count in words: "1 MiB (1048576 bytes)", "100 bytes".
std::string byteCount(std::size_t bytes);

}  // namespace bdd::detail
