#pragma once
// The top-level handler of a test program's main.

namespace bdd {

struct Process;

// Runs `main` with the real process and returns the process's exit status:
//   - the status of an ExitRequest that leaves `main`; 0 when `main` returns;
//   - 0, printing nothing further, when writing to standard output failed with a broken pipe;
//   - 1 for any other failure, after "<program>: <what went wrong>" on standard error, both
//     with control characters escaped.
// First SIGPIPE and SIGXFSZ get a handler that does nothing (unless they are ignored already),
// so that a write to a closed pipe or beyond the file-size limit fails instead of killing the
// process, while the processes that items start still get the default disposition. Standard
// output is flushed under the handler, so that a failure to deliver what `main` left buffered
// is reported like any other; standard error is flushed last, and a failure there is ignored.
// Both streams are written in the encoding of the environment's locale (TextEncoding); standard
// output line by line on a terminal, elsewhere within about a second of each line. An item that
// crashes the process is reported before the process ends by the same signal (CrashReport).
int runTopLevel(int argc, char** argv, void (*main)(const Process&));

}  // namespace bdd
