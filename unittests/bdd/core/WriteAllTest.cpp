// Writing every byte to a descriptor: what each answer of the system call leads to, played by a
// scripted write in place of the real one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "WriteAll.hpp"

namespace bdd::coretest {
namespace {

// The answers the scripted write gives, one a call: a count of bytes taken, or an errno
// negated. What it took is kept.
struct Script {
  std::vector<ssize_t> answers;
  std::size_t calls = 0;
  std::string taken = {};
};
Script* script = nullptr;

ssize_t scriptedWrite(int, const void* data, std::size_t size) {
  const ssize_t answer = script->answers.at(script->calls++);
  if (answer < 0) {
    errno = static_cast<int>(-answer);
    return -1;
  }
  const auto count = std::min(size, static_cast<std::size_t>(answer));
  script->taken.append(static_cast<const char*>(data), count);
  return static_cast<ssize_t>(count);
}

TEST(WriteAllTest, EachAnswerOfTheWriteLeadsWhereItShould) {
  struct Case {
    const char* name;
    std::vector<ssize_t> answers;
    int returned;
    std::string taken;
  };
  const std::string text = "ten bytes!";
  const std::vector<Case> cases{
      {"all at once", {10}, 0, text},
      {"piecemeal", {3, 4, 3}, 0, text},
      {"interrupted, then taken", {-EINTR, -EINTR, 10}, 0, text},
      {"full and waited on, then taken", {4, -EAGAIN, 6}, 0, text},
      {"a failure ends it with its errno", {4, -ENOSPC}, ENOSPC, "ten "},
      {"a write that takes nothing is an error, not a loop", {4, 0}, detail::noProgress, "ten "},
  };
  // A descriptor that poll finds writable: the wait after EAGAIN ends at once.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script played{c.answers};
    script = &played;
    EXPECT_EQ(detail::writeAll(ends[1], text.data(), text.size(), scriptedWrite), c.returned);
    EXPECT_EQ(played.taken, c.taken);
    EXPECT_EQ(played.calls, c.answers.size());
    script = nullptr;
  }
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace bdd::coretest
