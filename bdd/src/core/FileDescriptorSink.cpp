#include <time.h>
#include <unistd.h>

#include <atomic>
#include <bdd/FileDescriptorSink.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "../report/EncodingConverter.hpp"
#include "../report/WriteAll.hpp"

namespace bdd {
namespace {

// Large enough that a report of many items costs few system calls.
constexpr std::size_t bufferCapacity = 64 * 1024;
// How often the sink's own thread hands on what is buffered (timely delivery): a decided line
// reaches the descriptor within this, or twice this when the writer held the buffer just then.
constexpr auto handOnEvery = std::chrono::milliseconds(400);
// The sink whose buffer this thread holds, if any: a crash on the thread that holds a buffer
// must not wait for itself.
thread_local const void* holder = nullptr;

}  // namespace

// Everything that the writing thread, the sink's own thread and a signal handler share sits
// behind `claimed`: a flag, not a mutex, because the signal handler must be able to take it
// with async-signal-safe operations. The writer and the handler wait for it; the sink's own
// thread only ever tries it, so that it never delays the writer by more than one write.
struct FileDescriptorSink::State {
  State(int descriptor, std::string streamName, Delivery when, const TextEncoding& encoding)
      : fd(descriptor),
        name(std::move(streamName)),
        delivery(when),
        buffer(new char[bufferCapacity]) {
    if (!encoding.passesUtf8Through())
      converter = detail::EncodingConverter::to(encoding.codeset());
  }

  // The writer's; it waits while the sink's own thread writes.
  void claim() {
    while (claimed.exchange(1, std::memory_order_acquire) != 0)
      claimed.wait(1, std::memory_order_relaxed);
    holder = this;
  }
  void release() {
    holder = nullptr;
    claimed.store(0, std::memory_order_release);
  }
  // The sink's own thread's: it never waits, and wakes a writer that does.
  bool tryClaim() {
    if (claimed.exchange(1, std::memory_order_acquire) != 0)
      return false;
    holder = this;
    return true;
  }
  void releaseAndWake() {
    holder = nullptr;
    claimed.store(0, std::memory_order_release);
    claimed.notify_all();
  }

  void record(int error) {
    int none = 0;
    firstError.compare_exchange_strong(none, error, std::memory_order_relaxed);
  }
  [[noreturn]] void fail(int error) const {
    if (error == detail::noProgress) {
      throw std::system_error(EIO, std::generic_category(),
                              "cannot write to " + name + ": it takes no more bytes");
    }
    throw std::system_error(error, std::generic_category(), "cannot write to " + name);
  }

  // The rest hold the claim.

  // Hands the buffer on; on failure the buffered bytes are dropped and the errno returned.
  int writeOut() {
    const int error = detail::writeAll(fd, buffer.get(), size);
    size = 0;
    if (error != 0)
      record(error);
    return error;
  }
  void writeOutOrThrow() {
    if (const int error = writeOut())
      fail(error);
  }
  void put(std::string_view bytes) {
    if (undelivered != 0)
      fail(std::exchange(undelivered, 0));
    if (bytes.empty())
      return;
    if (size + bytes.size() > bufferCapacity)
      writeOutOrThrow();
    if (bytes.size() > bufferCapacity) {
      if (const int error = detail::writeAll(fd, bytes.data(), bytes.size())) {
        record(error);
        fail(error);
      }
      return;
    }
    std::memcpy(buffer.get() + size, bytes.data(), bytes.size());
    size += bytes.size();
  }

  // The sink's own thread, for timely delivery.
  // It holds `sleeping` only while it sleeps: a process forked while it writes must still be
  // able to destroy the sink.
  void handOnPeriodically() {
    std::unique_lock lock(sleeping);
    while (!wake.wait_for(lock, handOnEvery, [&] { return stopping; })) {
      if (!tryClaim())
        continue;  // the writer is at it; next time
      lock.unlock();
      if (size > 0) {
        if (const int error = writeOut())
          undelivered = error;
      }
      releaseAndWake();
      lock.lock();
    }
  }

  const int fd;
  const std::string name;
  const Delivery delivery;
  std::unique_ptr<detail::EncodingConverter> converter;  // null when UTF-8 passes through
  std::string converted;                                 // the writer's scratch for converted text

  std::atomic<int> claimed{0};  // 1 while held
  const std::unique_ptr<char[]> buffer;
  std::size_t size = 0;
  int undelivered = 0;  // the failure of the sink's own thread, for the writer to throw
  std::atomic<int> firstError{0};

  std::mutex sleeping;
  std::condition_variable wake;
  bool stopping = false;  // guarded by `sleeping`
  std::thread handingOn;
  pid_t handingOnIn = 0;  // the process that has that thread
};

FileDescriptorSink::FileDescriptorSink(int fd, std::string name, Delivery delivery,
                                       const TextEncoding& encoding)
    : fd_(fd), state_(std::make_unique<State>(fd, std::move(name), delivery, encoding)) {
  if (delivery == Delivery::timely) {
    state_->handingOnIn = ::getpid();
    state_->handingOn = std::thread([state = state_.get()] { state->handOnPeriodically(); });
  }
}

FileDescriptorSink::~FileDescriptorSink() {
  State& state = *state_;
  if (!state.handingOn.joinable())
    return;
  if (::getpid() != state.handingOnIn) {
    // A child forked by an item: the thread is its parent's alone, and the copies of its mutex
    // and condition variable stay as the fork caught them, perhaps with that thread waiting on
    // them, which destroying them would wait for forever. The child leaves them be.
    static_cast<void>(state_.release());
    return;
  }
  {
    const std::lock_guard lock(state.sleeping);
    state.stopping = true;
  }
  state.wake.notify_all();
  state.handingOn.join();
}

namespace {
// Holds the claim on a sink's state for one call of the writer.
template <typename State>
class Holding {
 public:
  explicit Holding(State& state) : state_(state) { state_.claim(); }
  ~Holding() { state_.release(); }
  Holding(const Holding&) = delete;
  Holding& operator=(const Holding&) = delete;

 private:
  State& state_;
};
}  // namespace

void FileDescriptorSink::write(std::string_view bytes) {
  State& state = *state_;
  if (state.converter) {
    state.converted.clear();
    state.converter->convert(bytes, state.converted);
    bytes = state.converted;
  }
  const Holding holding(state);
  state.put(bytes);
  if (state.delivery == Delivery::byLine && bytes.find('\n') != bytes.npos)
    state.writeOutOrThrow();
}

void FileDescriptorSink::flush() {
  State& state = *state_;
  if (state.converter) {
    state.converted.clear();
    state.converter->finish(state.converted);
  }
  const Holding holding(state);
  if (state.converter)
    state.put(state.converted);
  if (state.undelivered != 0)
    state.fail(std::exchange(state.undelivered, 0));
  state.writeOutOrThrow();
}

int FileDescriptorSink::firstError() const {
  return state_->firstError.load(std::memory_order_relaxed);
}

bool FileDescriptorSink::passesUtf8Through() const {
  return state_->converter == nullptr;
}

void FileDescriptorSink::writeOutBeforeDying() noexcept {
  State& state = *state_;
  if (holder != &state) {
    while (state.claimed.exchange(1, std::memory_order_acquire) != 0) {
      const timespec pause{0, 1'000'000};
      ::nanosleep(&pause, nullptr);
    }
  }
  // The claim is never given back: the process is about to end, and no byte may go out twice.
  if (state.size > 0)
    detail::writeAll(fd_, state.buffer.get(), state.size);
  state.size = 0;
}

}  // namespace bdd
