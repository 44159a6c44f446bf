#pragma once
// An OutputSink over an open file descriptor, with a buffer of its own, writing its text in the
// encoding of the process's locale.

#include <bdd/Sink.hpp>
#include <bdd/TextEncoding.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace bdd {

// When buffered bytes are handed on to the descriptor, besides flush() and a full buffer.
enum class Delivery {
  // Only then.
  whenFlushed,
  // At every write that completes a line: for a terminal, whose reader watches the run.
  byLine,
  // Within about a second: every 400 ms a thread of the sink's own hands on what is buffered,
  // even while the writer is busy elsewhere (a slow item after a fast one).
  timely,
};

class FileDescriptorSink final : public OutputSink {
 public:
  // `name` ("standard output") goes into the message of a failed write. The sink neither
  // owns nor closes `fd`, and its destructor writes nothing: whoever holds it flushes it. Text
  // is converted from UTF-8 to `encoding` unless that passes UTF-8 through.
  FileDescriptorSink(int fd, std::string name, Delivery delivery = Delivery::whenFlushed,
                     const TextEncoding& encoding = TextEncoding::utf8());
  ~FileDescriptorSink() override;
  FileDescriptorSink(const FileDescriptorSink&) = delete;
  FileDescriptorSink& operator=(const FileDescriptorSink&) = delete;

  // Call from one thread at a time.
  void write(std::string_view bytes) override;
  // Writes out the buffer, retrying interrupted and partial writes and waiting while a
  // non-blocking descriptor is full. On failure the buffered bytes are dropped and
  // std::system_error is thrown with the write's errno (EPIPE, ENOSPC, ...); a failure met by
  // the sink's own thread is thrown by the next write or flush.
  void flush() override;

  // The errno of the first write that failed; 0 while none has.
  int firstError() const;

  // For a signal handler that is about to end the process: writes out what is buffered, with
  // async-signal-safe calls only, waiting for a write of another thread to finish first. The
  // sink takes no more text afterwards.
  void writeOutBeforeDying() noexcept;
  int descriptor() const { return fd_; }
  // Whether text goes out unchanged, as UTF-8.
  bool passesUtf8Through() const;

 private:
  struct State;
  int fd_;
  std::unique_ptr<State> state_;
};

}  // namespace bdd
