#pragma once
// Writing bytes to a descriptor to the last one, whatever the descriptor is: a terminal, a file,
// a pipe, one that its opener left non-blocking.

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

namespace bdd::detail {

// The system call that writeAll makes; another one only in its tests.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

// What writeAll returns when the descriptor takes no bytes and reports no error.
inline constexpr int noProgress = -1;

// Writes all of `size` bytes, with async-signal-safe calls only, so that a signal handler may
// use it too. An interrupted write is retried; a non-blocking descriptor that is full is waited
// on (poll) until it takes more. Returns 0, the errno of the write that failed, or noProgress:
// a write that takes nothing would otherwise loop for ever.
int writeAll(int fd, const char* data, std::size_t size, WriteCall write = ::write) noexcept;

}  // namespace bdd::detail
