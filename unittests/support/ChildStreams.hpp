#pragma once
// Collecting what a child process writes on its standard output and standard error, and how it
// ends. Shared by the tests that run the top-level handler or a built program in a child.

#include <sys/types.h>

#include <string>

namespace testsupport {

struct ChildStreams {
  std::string out;
  std::string err;
};

// Reads both descriptors to their end, whichever the child writes first, so that neither pipe
// fills up and stalls the child; closes them. A negative descriptor is not read.
ChildStreams readToEnd(int outFd, int errFd);

struct ChildEnd {
  bool exited = false;  // false when a signal ended the child
  int status = -1;      // exit status when it exited
  int signal = 0;       // the signal that ended it otherwise
};

// Waits for the child to end.
ChildEnd waitForChild(pid_t child);

}  // namespace testsupport
