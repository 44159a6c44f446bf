#pragma once
// The record of a run's failed items, kept on disk so that a later run can rerun just those.
//
// An item is identified by its path: the labels of its enclosing groups, outermost first, then
// its requirement text. Labels may hold any bytes; the record keeps them exactly.
//
// The record is a small text file whose first line names its format and version
// ("bdd-failure-record 1") and whose last line counts its items, so that a record from
// elsewhere, of another version, or cut short is recognised as unusable (RecordFormat.hpp).
// It is the runner's own persistence between runs: --failure-report only says where it is.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace bdd {

using ItemPath = std::vector<std::string>;

// A record that could not be used: the text says which file and what was wrong with it.
struct UnusableRecord {
  std::string warning;
};

// Reads the record at `file`. A missing, unreadable or corrupt record is not an error of the
// run: it yields UnusableRecord, and the caller runs every item after printing the warning. Only
// a regular file of at most 64 MiB is read; anything else (a FIFO, a device, ...) is unusable
// without being read, and opening it never blocks.
std::variant<std::vector<ItemPath>, UnusableRecord> readFailureRecord(
    const std::filesystem::path& file);

// Replaces the record at `file` with `failures` (possibly none). The new record is written to a
// temporary file in the same folder and renamed over the old one once complete, so readers
// never see a half-written record; it keeps the old file's mode (and owner, where permitted), a
// new one gets what the umask leaves of 0666, and the folder is synced after the rename. A symbolic
// link is followed: the file it names is replaced, beside itself, and the link stays. Only a
// regular file is ever replaced (or made where nothing is): a character device (/dev/null) is
// written into as it stands, and anything else (a FIFO, a socket, a folder, a block device) is
// refused without being opened. Throws std::system_error naming the file (escaped) and the reason
// when the record cannot be written; the old record and the folder are then left as they were.
void writeFailureRecord(const std::filesystem::path& file, const std::vector<ItemPath>& failures);

}  // namespace bdd
