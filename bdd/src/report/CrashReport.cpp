#include "CrashReport.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bdd/FileDescriptorSink.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../core/Plan.hpp"
#include "EncodingConverter.hpp"
#include "WriteAll.hpp"

namespace bdd::detail {
namespace {

struct CrashSignal {
  int number;
  const char* name;
};
constexpr std::array<CrashSignal, 5> crashSignals{{
    {SIGSEGV, "SIGSEGV"},
    {SIGBUS, "SIGBUS"},
    {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},
    {SIGABRT, "SIGABRT"},
}};

// What the signal handler reaches. A handler is handed no state of its own, so these are
// process-wide: the registration while a CrashReporting lives, whether a thread has begun to
// report, and each thread's watch.
std::atomic<const CrashReporting*> installed{nullptr};
std::atomic<bool> reportStarted{false};
thread_local CrashWatch* watch = nullptr;
thread_local bool reportingHere = false;

// The crash line, composed in a buffer on the handler's stack and written out as it fills.
class CrashLine {
 public:
  CrashLine(int fd, bool asciiOnly) : fd_(fd), asciiOnly_(asciiOnly) {}

  CrashLine& operator<<(std::string_view text) noexcept {
    while (!text.empty()) {
      if (!asciiOnly_ || static_cast<unsigned char>(text[0]) < 0x80) {
        put(text.substr(0, 1));
        text.remove_prefix(1);
        continue;
      }
      char replacement[replacementRoom];
      std::size_t size = 0;
      if (const auto decoded = decodeUtf8(text)) {
        size = unrepresentable(decoded->character, replacement);
        text.remove_prefix(decoded->length);
      } else {
        size = invalidByte(static_cast<unsigned char>(text[0]), replacement);
        text.remove_prefix(1);
      }
      put(std::string_view(replacement, size));
    }
    return *this;
  }
  CrashLine& operator<<(std::uint32_t number) noexcept {
    char digits[10];
    std::size_t size = 0;
    do {
      digits[sizeof digits - ++size] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    put(std::string_view(digits + sizeof digits - size, size));
    return *this;
  }
  void end() noexcept {
    put("\n");
    writeAll(fd_, buffer_, size_);
    size_ = 0;
  }

 private:
  void put(std::string_view text) noexcept {
    if (size_ + text.size() > sizeof buffer_) {
      writeAll(fd_, buffer_, size_);
      size_ = 0;
    }
    std::copy(text.begin(), text.end(), buffer_ + size_);
    size_ += text.size();
  }

  int fd_;
  bool asciiOnly_;
  char buffer_[512];
  std::size_t size_ = 0;
};

// The path of `item`: its group labels, outermost first, then its requirement. The groups are
// linked from the inside out; walking up again for each level needs no memory, and a crash is
// no time to ask for any.
void writePath(CrashLine& line, const Plan& plan, const PlannedItem& item) noexcept {
  std::size_t depth = 0;
  for (std::size_t group = item.group; group != noGroup; group = plan.groups[group].parent)
    ++depth;
  for (std::size_t level = 0; level < depth; ++level) {
    std::size_t group = item.group;
    for (std::size_t up = depth - 1 - level; up > 0; --up)
      group = plan.groups[group].parent;
    line << std::string_view(*plan.groups[group].label) << "/";
  }
  line << std::string_view(item.item->requirement);
}

extern "C" void onCrash(int signal, siginfo_t*, void*) {
  const int savedErrno = errno;
  const CrashReporting* reporting = installed.load(std::memory_order_acquire);
  // A second crash on the thread that is reporting goes straight to the end, and so does a
  // crash in a child that an item forked.
  if (reporting != nullptr && !reportingHere && ::getpid() == reporting->owner()) {
    reportingHere = true;
    if (reportStarted.exchange(true)) {
      // Another thread reports, and ends the process when it is done.
      while (true)
        ::pause();
    }
    reporting->report(signal);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // Blocked until the handler returns; then it ends the process, and a fault that would come
  // again when its instruction is retried never gets the chance.
  ::raise(signal);
  errno = savedErrno;
}

std::size_t alternateStackSize() {
  const long wanted = ::sysconf(_SC_SIGSTKSZ);
  return std::max<std::size_t>(64 * 1024, wanted > 0 ? static_cast<std::size_t>(wanted) : 0);
}

}  // namespace

CrashReporting::CrashReporting(std::string program, FileDescriptorSink& out,
                               FileDescriptorSink& err)
    : owner_(::getpid()), program_(std::move(program)), out_(out), err_(err) {
  installed.store(this, std::memory_order_release);
  struct sigaction action {};
  action.sa_sigaction = onCrash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < crashSignals.size(); ++i)
    ::sigaction(crashSignals[i].number, &action, &replaced_[i]);
}

CrashReporting::~CrashReporting() {
  for (std::size_t i = 0; i < crashSignals.size(); ++i)
    ::sigaction(crashSignals[i].number, &replaced_[i], nullptr);
  installed.store(nullptr, std::memory_order_release);
}

void CrashReporting::report(int signal) const noexcept {
  out_.writeOutBeforeDying();
  err_.writeOutBeforeDying();
  CrashLine line(err_.descriptor(), !err_.passesUtf8Through());
  line << std::string_view(program_) << ": ";
  const PlannedItem* item = watch != nullptr ? watch->item() : nullptr;
  if (item != nullptr) {
    line << "item ";
    writePath(line, watch->plan(), *item);
    if (const auto& location = item->item->location) {
      line << " (" << std::string_view(location->file) << ":" << location->line << ":"
           << location->column << ")";
    }
    line << " ";
  }
  const char* name = "a crash signal";
  for (const CrashSignal& known : crashSignals) {
    if (known.number == signal)
      name = known.name;
  }
  line << "crashed: " << std::string_view(name);
  line.end();
}

CrashWatch::CrashWatch(const Plan& plan) : plan_(plan), outer_(watch) {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    const std::size_t size = alternateStackSize();
    stack_.reset(new char[size]);
    stack_t own{};
    own.ss_sp = stack_.get();
    own.ss_size = size;
    if (::sigaltstack(&own, nullptr) != 0)
      stack_.reset();
  }
  watch = this;
}

CrashWatch::~CrashWatch() {
  watch = outer_;
  if (stack_) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }
}

}  // namespace bdd::detail
