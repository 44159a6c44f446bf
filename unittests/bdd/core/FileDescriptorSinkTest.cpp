// The sink over a file descriptor: buffering, when buffered bytes are handed on, descriptors
// that are non-blocking, and failed writes as std::system_error.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bdd/FileDescriptorSink.hpp>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "DeviceNode.hpp"
#include "Harness.hpp"

namespace bdd::coretest {
namespace {

using testing::HasSubstr;

// A file that cannot be opened also reads as an empty string, so an empty result alone does not
// prove that the file exists.
std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FileDescriptorSinkTest, HoldsWritesUntilFlushedAndKeepsLargeOnesWhole) {
  const ScratchFolder folder;
  const auto file = folder.path() / "out";
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  FileDescriptorSink sink(fd, "the file");
  sink.write("λ and more\n");
  // The file is read through a separate stream, so it shows just what has reached the descriptor,
  // not what the sink still holds.
  EXPECT_EQ(contentsOf(file), "");
  sink.flush();
  EXPECT_EQ(contentsOf(file), "λ and more\n");
  const std::string large(200'000, 'y');
  sink.write(large);
  sink.write("end");
  sink.flush();
  EXPECT_EQ(contentsOf(file), "λ and more\n" + large + "end");
  EXPECT_EQ(sink.firstError(), 0);
  ::close(fd);
}

TEST(FileDescriptorSinkTest, AFailedWriteThrowsWithItsErrnoAndDropsTheBuffer) {
  struct Case {
    const char* name;
    int error;
  };
  ::signal(SIGPIPE, SIG_IGN);
  const ScratchFolder folder;
  const std::filesystem::path full = folder.path() / "full";
  for (const Case& c : {Case{"no reader", EPIPE}, Case{"full device", ENOSPC}}) {
    SCOPED_TRACE(c.name);
    int fd = -1;
    int pipeEnds[2] = {-1, -1};
    if (c.error == EPIPE) {
      ASSERT_EQ(::pipe(pipeEnds), 0);
      ::close(pipeEnds[0]);
      fd = pipeEnds[1];
    } else if (testsupport::makeCharacterDevice(full, 1, 7)) {
      fd = ::open(full.c_str(), O_WRONLY);
    } else {
      std::cout << "skipped: this user may not make device nodes\n";
      continue;
    }
    ASSERT_GE(fd, 0);
    FileDescriptorSink sink(fd, "standard output");
    sink.write("lost");
    try {
      sink.flush();
      ADD_FAILURE() << "the write did not fail";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code().value(), c.error);
      EXPECT_THAT(error.what(), HasSubstr("standard output"));
    }
    EXPECT_EQ(sink.firstError(), c.error);
    EXPECT_NO_THROW(sink.flush());  // nothing is left to write
    ::close(fd);
  }
}

// The two ends of a pipe, closed when the value dies.
class Pipe {
 public:
  Pipe() {
    if (::pipe(ends_) != 0)
      throw std::system_error(errno, std::generic_category(), "pipe");
  }
  ~Pipe() {
    closeReadEnd();
    closeWriteEnd();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int readEnd() const { return ends_[0]; }
  int writeEnd() const { return ends_[1]; }
  void closeReadEnd() { closeEnd(0); }
  void closeWriteEnd() { closeEnd(1); }

  // What can be read at once, without waiting.
  std::string readable() const { return readFor(0); }
  // What arrives within `wait`, read until the first bytes are in and nothing more is ready.
  std::string readFor(int waitMilliseconds) const {
    std::string text;
    pollfd ready{ends_[0], POLLIN, 0};
    while (::poll(&ready, 1, text.empty() ? waitMilliseconds : 0) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(ends_[0], buffer, sizeof buffer);
      if (n <= 0)
        break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  void closeEnd(int end) {
    if (ends_[end] >= 0)
      ::close(ends_[end]);
    ends_[end] = -1;
  }
  int ends_[2] = {-1, -1};
};

TEST(FileDescriptorSinkTest, EachDeliveryHandsBytesOnAtItsOwnMoment) {
  {
    SCOPED_TRACE("by line: at every write that completes a line");
    const Pipe pipe;
    FileDescriptorSink sink(pipe.writeEnd(), "the pipe", Delivery::byLine);
    sink.write("first line\n");
    EXPECT_EQ(pipe.readable(), "first line\n");
    sink.write("half a ");
    EXPECT_EQ(pipe.readable(), "");
    sink.write("line\nand more");
    EXPECT_EQ(pipe.readable(), "half a line\nand more");
  }
  {
    SCOPED_TRACE("when flushed: not before");
    const Pipe pipe;
    FileDescriptorSink sink(pipe.writeEnd(), "the pipe", Delivery::whenFlushed);
    sink.write("first line\n");
    EXPECT_EQ(pipe.readable(), "");
    sink.flush();
    EXPECT_EQ(pipe.readable(), "first line\n");
  }
  {
    SCOPED_TRACE("timely: soon, with nobody flushing and the writer busy elsewhere");
    const Pipe pipe;
    FileDescriptorSink sink(pipe.writeEnd(), "the pipe", Delivery::timely);
    sink.write("first line\n");
    EXPECT_EQ(pipe.readFor(10'000), "first line\n");
  }
}

TEST(FileDescriptorSinkTest, AFailureOfTheSinksOwnThreadIsThrownByTheNextWrite) {
  ::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  pipe.closeReadEnd();
  FileDescriptorSink sink(pipe.writeEnd(), "standard output", Delivery::timely);
  sink.write("lost\n");
  for (int tries = 0; tries < 1000 && sink.firstError() == 0; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sink.firstError(), EPIPE);
  try {
    sink.write("more\n");
    ADD_FAILURE() << "the failure was not passed on";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), EPIPE);
    EXPECT_THAT(error.what(), HasSubstr("standard output"));
  }
}

// An item may fork; a child that leaves the run's scopes must not wait for the sink's thread,
// which only its parent has, whether that thread sleeps or is stuck in a write to a full pipe.
TEST(FileDescriptorSinkTest, AChildForkedWhileTheSinksThreadRunsCanStillDestroyIt) {
  for (const bool threadWrites : {false, true}) {
    SCOPED_TRACE(threadWrites ? "the thread is in a write" : "the thread sleeps");
    Pipe pipe;
    ::fcntl(pipe.writeEnd(), F_SETPIPE_SZ, 4096);
    std::optional<FileDescriptorSink> sink(std::in_place, pipe.writeEnd(), "the pipe",
                                           Delivery::timely);
    if (threadWrites) {
      // More than the pipe holds, less than the buffer: only the sink's thread writes it, and
      // it stays in that write until the pipe is read.
      sink->write(std::string(20'000, 'z'));
      int held = 0;
      for (int tries = 0; tries < 1000 && held < 4096; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::ioctl(pipe.readEnd(), FIONREAD, &held);
      }
      ASSERT_EQ(held, 4096) << "the sink's thread never wrote";
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // into its wait
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sink.reset();
      ::_exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 1000 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    EXPECT_EQ(ended, child) << "the child hung";
    EXPECT_TRUE(WIFEXITED(status));
    if (threadWrites) {
      std::string drained;
      while (drained.size() < 20'000) {
        const std::string more = pipe.readFor(10'000);
        if (more.empty())
          break;
        drained += more;
      }
      EXPECT_EQ(drained, std::string(20'000, 'z'));
    }
    sink.reset();
  }
}

extern "C" void interruptsOnly(int) {}

// A signal whose handler asks for no restart interrupts a write that waits for a slow reader;
// the sink writes on where it stopped.
TEST(FileDescriptorSinkTest, AWriteInterruptedByASignalGoesOn) {
  struct sigaction interrupting {};
  interrupting.sa_handler = interruptsOnly;
  sigemptyset(&interrupting.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupting, &before), 0);
  Pipe pipe;
  ::fcntl(pipe.writeEnd(), F_SETPIPE_SZ, 4096);
  const std::string text(100'000, 'i');
  int error = 0;
  std::thread writer([&] {
    FileDescriptorSink sink(pipe.writeEnd(), "the pipe");
    try {
      sink.write(text);  // larger than the buffer: written at once, into a full pipe
      sink.flush();
    } catch (const std::system_error& failure) {
      error = failure.code().value();
    }
  });
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::pthread_kill(writer.native_handle(), SIGUSR1);
  }
  std::string got;
  while (got.size() < text.size()) {
    const std::string more = pipe.readFor(10'000);
    if (more.empty())
      break;
    got += more;
  }
  writer.join();
  ::sigaction(SIGUSR1, &before, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
}

// A descriptor that its opener left non-blocking, in front of a reader slower than the writer.
TEST(FileDescriptorSinkTest, ANonBlockingDescriptorThatIsFullIsWaitedOnNotFailed) {
  Pipe pipe;
  ::fcntl(pipe.writeEnd(), F_SETPIPE_SZ, 4096);
  ASSERT_EQ(::fcntl(pipe.writeEnd(), F_SETFL, ::fcntl(pipe.writeEnd(), F_GETFL) | O_NONBLOCK), 0);
  std::string expected;
  for (int i = 0; expected.size() < 300'000; ++i)
    expected += "line " + std::to_string(i) + "\n";
  std::string got;
  std::thread reader([&] {
    char buffer[1000];
    while (true) {
      const ssize_t n = ::read(pipe.readEnd(), buffer, sizeof buffer);
      if (n <= 0)
        return;
      got.append(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (const auto delivery : {Delivery::whenFlushed, Delivery::byLine}) {
    FileDescriptorSink sink(pipe.writeEnd(), "standard output", delivery);
    EXPECT_NO_THROW({
      sink.write(expected.substr(0, 100'000));  // larger than the buffer: written at once
      for (std::size_t at = 100'000; at < expected.size(); at += 1000)
        sink.write(expected.substr(at, 1000));
      sink.flush();
    });
    EXPECT_EQ(sink.firstError(), 0);
  }
  pipe.closeWriteEnd();
  reader.join();
  EXPECT_EQ(got, expected + expected);
}

}  // namespace
}  // namespace bdd::coretest
