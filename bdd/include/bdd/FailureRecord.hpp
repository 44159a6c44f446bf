#pragma once
// The record of a run's failed items, kept on disk so that a later run can rerun just those.
//
// An item is identified by its path: the labels of its enclosing groups, outermost first, then
// its requirement text. Labels may hold any bytes; the record keeps them exactly.
//
// The record is a small text file whose first line names its format and version
// ("bdd-failure-record 1") and whose last line counts its items, so that a record from
// elsewhere, of another version, or cut short is recognised as unusable.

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
// run: it yields UnusableRecord, and the caller runs every item after printing the warning.
std::variant<std::vector<ItemPath>, UnusableRecord> readFailureRecord(
    const std::filesystem::path& file);

// Replaces the record at `file` with `failures` (possibly none). The new record is written to a
// temporary file in the same folder and renamed over the old one once complete, so readers
// never see a half-written record. Throws std::system_error naming the file when it cannot be
// written; the old record and the folder are then left as they were.
void writeFailureRecord(const std::filesystem::path& file, const std::vector<ItemPath>& failures);

}  // namespace bdd
