#pragma once
// Device nodes of a test's own, made inside its scratch folder, so that tests of how a program
// treats /dev/null or /dev/full never touch the machine's own.

#include <sys/types.h>

#include <filesystem>

namespace testsupport {

// Makes a character device node at `path` with mode 0666 (e.g. 1, 3 for a null device, 1, 7 for
// a full one). Returns false when this user may not make device nodes; the caller then skips.
bool makeCharacterDevice(const std::filesystem::path& path, unsigned major, unsigned minor);

// The same for a block device node; nothing ever opens it.
bool makeBlockDevice(const std::filesystem::path& path, unsigned major, unsigned minor);

}  // namespace testsupport
