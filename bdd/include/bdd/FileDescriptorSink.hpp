#pragma once
// An OutputSink over an open file descriptor, with a buffer of its own.

#include <bdd/Sink.hpp>
#include <string>
#include <string_view>

namespace bdd {

class FileDescriptorSink final : public OutputSink {
 public:
  // `name` ("standard output") goes into the message of a failed write. The sink neither
  // owns nor closes `fd`, and its destructor writes nothing: whoever holds it flushes it.
  FileDescriptorSink(int fd, std::string name);
  FileDescriptorSink(const FileDescriptorSink&) = delete;
  FileDescriptorSink& operator=(const FileDescriptorSink&) = delete;

  void write(std::string_view bytes) override;
  // Writes out the buffer, retrying interrupted and partial writes. On failure the buffered
  // bytes are dropped and std::system_error is thrown with the write's errno (EPIPE, ENOSPC, ...).
  void flush() override;

  // The errno of the first write that failed; 0 while none has.
  int firstError() const { return firstError_; }

 private:
  int fd_;
  std::string name_;
  std::string buffer_;
  int firstError_ = 0;
};

}  // namespace bdd
