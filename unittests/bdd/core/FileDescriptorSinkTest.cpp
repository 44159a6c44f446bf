// The sink over a file descriptor: buffering, and failed writes as std::system_error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <bdd/FileDescriptorSink.hpp>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Harness.hpp"

namespace bdd::testing {
namespace {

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
  // SIGPIPE has to be ignored before this loop: its default action would end the test process
  // before the write could return EPIPE.
  for (const Case& c : {Case{"no reader", EPIPE}, Case{"full device", ENOSPC}}) {
    SCOPED_TRACE(c.name);
    int fd = -1;
    int pipeEnds[2] = {-1, -1};
    // Closing the read end leaves a pipe without a reader, so writing gives EPIPE. Opening
    // /dev/full succeeds, and the writes to it fail with ENOSPC.
    if (c.error == EPIPE) {
      ASSERT_EQ(::pipe(pipeEnds), 0);
      ::close(pipeEnds[0]);
      fd = pipeEnds[1];
    } else {
      fd = ::open("/dev/full", O_WRONLY);
    }
    ASSERT_GE(fd, 0);
    FileDescriptorSink sink(fd, "standard output");
    // This does not throw although the descriptor is already unusable, as the few bytes are only
    // buffered; the error comes up at the flush.
    sink.write("lost");
    try {
      sink.flush();
      ADD_FAILURE() << "the write did not fail";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code().value(), c.error);
      EXPECT_NE(std::string(error.what()).find("standard output"), std::string::npos);
    }
    // The error stays on record after the throw, while the buffer is emptied, which is why the
    // next flush has nothing to fail on.
    EXPECT_EQ(sink.firstError(), c.error);
    EXPECT_NO_THROW(sink.flush());  // nothing is left to write
    ::close(fd);
  }
}

}  // namespace
}  // namespace bdd::testing
