#pragma once
// The top-level handler of a test program's main.

namespace bdd {

struct Process;

// Runs `main` with the real process and returns the process's exit status:
//   - the status of an ExitRequest that leaves `main`; 0 when `main` returns;
//   - 0, printing nothing further, when writing to standard output failed with a broken pipe;
//   - 1 for any other failure, after "<program>: <what went wrong>" on standard error.
// SIGPIPE is ignored first, so that writes to a closed pipe fail instead of killing the
// process. Standard output then standard error are flushed in every case; failures while
// flushing are ignored.
int runTopLevel(int argc, char** argv, void (*main)(const Process&));

}  // namespace bdd
