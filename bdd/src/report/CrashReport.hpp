#pragma once
// An item that crashes the process does not take the report with it.
//
// While a CrashReporting lives, a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) on any
// thread first writes out what standard output and standard error hold, then on standard error
// "<program>: item <path> (<file>:<line>:<column>) crashed: <SIGNAME>", and then ends the process
// by that same signal, so that its parent sees the crash. The item is the one that the crashing
// thread was running, as a CrashWatch on that thread says; a crash outside any item is told as
// "<program>: crashed: <SIGNAME>".
//
// The handler is written with async-signal-safe calls only, and reads nothing that is not
// ready before the crash: the plan, and the sinks' buffers, which it takes over. Under a locale
// whose encoding is neither UTF-8 nor ASCII, the handler cannot convert (the converter is not
// async-signal-safe), so the characters beyond ASCII of the crash line are written "<U+03BB>".

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace bdd {
class FileDescriptorSink;
}

namespace bdd::detail {

struct Plan;
struct PlannedItem;

// Signal dispositions belong to the process: this is the framework's one process-wide
// registration, made by the top-level handler. One at a time; the dispositions it replaced are
// restored when it dies.
class CrashReporting {
 public:
  CrashReporting(std::string program, FileDescriptorSink& out, FileDescriptorSink& err);
  ~CrashReporting();
  CrashReporting(const CrashReporting&) = delete;
  CrashReporting& operator=(const CrashReporting&) = delete;

  // For the signal handler.
  void report(int signal) const noexcept;
  // The process that made it: a child that an item forks inherits the handler, but neither the
  // report nor the run is that child's to tell.
  pid_t owner() const noexcept { return owner_; }

 private:
  pid_t owner_;
  std::string program_;
  FileDescriptorSink& out_;
  FileDescriptorSink& err_;
  std::array<struct sigaction, 5> replaced_{};
};

// The items that the thread that makes it runs, for the crash report. While it lives, the
// thread has an alternate signal stack (its own, unless the thread had one), so that an item
// that overflows its stack is reported too.
class CrashWatch {
 public:
  explicit CrashWatch(const Plan& plan);
  ~CrashWatch();
  CrashWatch(const CrashWatch&) = delete;
  CrashWatch& operator=(const CrashWatch&) = delete;

  // The item that the thread starts now; null when it has finished it.
  void running(const PlannedItem* item) noexcept { item_.store(item, std::memory_order_release); }

  const Plan& plan() const { return plan_; }
  const PlannedItem* item() const noexcept { return item_.load(std::memory_order_acquire); }

 private:
  const Plan& plan_;
  std::atomic<const PlannedItem*> item_{nullptr};
  CrashWatch* outer_;              // the watch of a run that this one runs inside
  std::unique_ptr<char[]> stack_;  // the alternate signal stack, when it is this watch's
};

}  // namespace bdd::detail
