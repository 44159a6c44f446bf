/*
 * Collects bytes in memory and hands them to a file descriptor when the buffer would overflow or
 * on flush. A failed flush throws, and the first errno stays recorded for later questions.
 */
#include <unistd.h>

#include <bdd/FileDescriptorSink.hpp>
#include <cerrno>
#include <cstddef>
#include <system_error>
#include <utility>

namespace bdd {
namespace {
// Large enough that a report of many items costs few system calls.
constexpr std::size_t bufferCapacity = 64 * 1024;
}  // namespace

FileDescriptorSink::FileDescriptorSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  buffer_.reserve(bufferCapacity);
}

void FileDescriptorSink::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > bufferCapacity)
    flush();
  buffer_.append(bytes);
}

void FileDescriptorSink::flush() {
  std::size_t written = 0;
  while (written < buffer_.size()) {
    // A write may take only part of the bytes; the loop resumes after those already taken.
    const ssize_t n = ::write(fd_, buffer_.data() + written, buffer_.size() - written);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      const int error = errno;
      if (firstError_ == 0)
        firstError_ = error;
      // Dropped so that a later flush does not retry bytes that already failed.
      buffer_.clear();
      throw std::system_error(error, std::generic_category(), "cannot write to " + name_);
    }
    written += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

}  // namespace bdd
