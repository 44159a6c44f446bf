// The failure record: round trips of any path, replacement of an old record, and corrupt
// records that must come back as unusable rather than as a crash.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "DeviceNode.hpp"
#include "FailureRecord.hpp"
#include "Sandbox.hpp"

namespace bdd::recordtest {
namespace {

using testing::HasSubstr;

using optionstest::Sandbox;

// Takes the size first and reads that many bytes in binary mode, so the tests compare the exact
// bytes on disk. A missing file makes file_size() throw.
std::string contentsOf(const std::filesystem::path& file) {
  std::string text(std::filesystem::file_size(file), '\0');
  std::ifstream in(file, std::ios::binary);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// The entries come in no particular order, so a caller that expects more than one has to sort
// them.
std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    entries.push_back(entry.path().filename());
  }
  return entries;
}

// An unusable record fails the test right here with its warning. The empty list returned then is
// only a filler: even where a test expects no failures, the comparison may pass but the test has
// already failed.
std::vector<ItemPath> readBack(const std::filesystem::path& file) {
  auto read = readFailureRecord(file);
  if (const auto* unusable = std::get_if<UnusableRecord>(&read)) {
    ADD_FAILURE() << unusable->warning;
    return {};
  }
  return std::get<std::vector<ItemPath>>(read);
}

std::string everyByte() {
  std::string bytes;
  // The counter is an int because it has to reach 256 to end the loop, which an eight-bit type
  // cannot do.
  for (int byte = 0; byte < 256; ++byte) {
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

struct RoundTripCase {
  std::string name;
  std::vector<ItemPath> failures;
};

// Shown by its name when a case fails.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<RoundTripCase> roundTripCases() {
  // The braces matter: {} is a record without paths, {{}} holds one path without labels, and
  // {{""}} holds one path with a single empty label. All three must stay distinct after reading.
  // Labels such as "end 1" or "item" with a tab look like lines of the format itself and would be
  // misread if they were written without escapes. The label with a NUL inside gives its length, 3,
  // since a plain literal would stop after the "a".
  return {
      {"NoFailures", {}},
      {"OnePath", {{"Parser", "Parser", "can parse basic expressions"}}},
      {"SeveralPathsInOrder", {{"b", "x"}, {"a"}, {"b", "x"}}},
      {"EmptyPath", {{}}},
      {"OneEmptyLabel", {{""}}},
      {"EmptyLabelsAround", {{"", "middle", ""}, {"", ""}}},
      {"TabsAndNewlines", {{"a\tb", "line one\nline two", "\r\n", "\t"}}},
      {"BackslashesAndEscapeLookalikes", {{"\\", "\\t", "\\n", "\\x41", "\\\\x"}}},
      {"ControlBytesAndNul", {{std::string("a\0b", 3), "\x01\x1f\x7f", std::string(1, '\0')}}},
      {"Utf8AndInvalidBytes", {{"λx. x", "\xff\xfe", "\xc3"}}},
      {"WordsOfTheFormat", {{"item"}, {"end 1"}, {"bdd-failure-record 1"}, {"item\titem"}}},
      {"EveryByte", {{everyByte(), everyByte()}}},
  };
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Writer and reader are checked against each other here, so a mistake they share would go
// unnoticed. The test of the exact bytes further down covers the format itself.
TEST_P(RoundTrip, ReadsBackWhatWasWritten) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  writeFailureRecord(file, GetParam().failures);
  EXPECT_EQ(readBack(file), GetParam().failures);
}

INSTANTIATE_TEST_SUITE_P(Records, RoundTrip, testing::ValuesIn(roundTripCases()),
                         testing::PrintToStringParamName());

TEST(FailureRecord, ManyItemsRoundTrip) {
  std::vector<ItemPath> failures;
  // Seven group names repeat while the item number makes each path unique: 8 gives "group 1" and
  // "item 8". A lost, doubled or swapped item therefore changes the list.
  for (int i = 0; i < 5000; ++i) {
    failures.push_back({"group " + std::to_string(i % 7), "item " + std::to_string(i)});
  }
  Sandbox sandbox;
  writeFailureRecord(sandbox.root() / "failures", failures);
  EXPECT_EQ(readBack(sandbox.root() / "failures"), failures);
}

TEST(FailureRecord, FirstLineNamesTheFormatAndEveryLineIsWhole) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  writeFailureRecord(file, {{"a\nb", "c"}});
  const std::string text = contentsOf(file);
  // The newline inside the first label is written as a backslash and an n, whereas the tab between
  // the two labels is a raw one. The last line counts items, not labels, hence 1.
  EXPECT_EQ(text, "bdd-failure-record 1\nitem\ta\\nb\tc\nend 1\n");
}

TEST(FailureRecord, ANewRecordReplacesTheOldOneAndLeavesNothingBehind) {
  Sandbox sandbox;
  const std::filesystem::path folder = sandbox.root() / "records";
  // A folder of its own holds nothing but what the writer puts there, so a forgotten temporary
  // file would show up in the listing at the end.
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / "failures";
  writeFailureRecord(file, {{"old", "one"}, {"old", "two"}});
  writeFailureRecord(file, {{"new"}});
  EXPECT_EQ(readBack(file), (std::vector<ItemPath>{{"new"}}));
  // A run without failures still writes a record. It must read back as an empty list, not as an
  // unusable file, and must not keep the old paths.
  writeFailureRecord(file, {});
  EXPECT_EQ(readBack(file), std::vector<ItemPath>{});
  EXPECT_EQ(entriesOf(folder), std::vector<std::filesystem::path>{"failures"});
}

TEST(FailureRecord, AFileNameWithoutAFolderIsWrittenInTheCurrentOne) {
  Sandbox sandbox;
  // Changes the current folder for as long as the object lives. That folder belongs to the whole
  // process, so it has to be put back for the tests that follow.
  struct InFolder {
    explicit InFolder(const std::filesystem::path& folder) {
      std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(previous); }
    // Member initializers run before the constructor's body, so this still captures the folder
    // from before the change.
    std::filesystem::path previous = std::filesystem::current_path();
  };
  {
    // The block ends the change before the record is read back and before the sandbox goes away,
    // and it does so even if the write throws.
    const InFolder inWork(sandbox.work());
    writeFailureRecord("failures", {{"here"}});
  }
  EXPECT_EQ(readBack(sandbox.work() / "failures"), (std::vector<ItemPath>{{"here"}}));
}

TEST(FailureRecord, WriteFailuresThrowNamingTheFileAndLeaveNoTemporary) {
  Sandbox sandbox;
  const std::filesystem::path inMissingFolder = sandbox.root() / "missing" / "failures";
  const std::filesystem::path onADirectory = sandbox.root() / "taken";
  std::filesystem::create_directory(onADirectory);
  // Gives the folder some content, so that the check below can tell whether the failed write left
  // it alone.
  std::filesystem::create_directory(onADirectory / "inside");
  for (const auto& file : {inMissingFolder, onADirectory}) {
    SCOPED_TRACE(file.string());
    try {
      writeFailureRecord(file, {{"a"}});
      // Reached only when the write returned normally. An exception of a type other than
      // system_error is not caught below and fails the test as well.
      ADD_FAILURE() << "no exception";
    } catch (const std::system_error& error) {
      EXPECT_THAT(error.what(), HasSubstr(file.string()));
    }
  }
  // A failed write must not create the folder that was missing.
  EXPECT_FALSE(std::filesystem::exists(sandbox.root() / "missing"));
  EXPECT_EQ(entriesOf(onADirectory), std::vector<std::filesystem::path>{"inside"});
  auto top = entriesOf(sandbox.root());
  std::sort(top.begin(), top.end());
  // The sandbox itself makes "home" and "work". A temporary file left beside "taken" would be a
  // fourth entry.
  EXPECT_EQ(top, (std::vector<std::filesystem::path>{"home", "taken", "work"}));
}

struct CorruptCase {
  std::string name;
  std::string text;
  std::string problem;  // the warning after "cannot use the failure record FILE: "
};

// Shown by its name when a case fails.
void PrintTo(const CorruptCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<CorruptCase> corruptCases() {
  return {
      {"Empty", "", "it is empty"},
      {"WrongHeader", "failures\nend 0\n",
       "it is not a failure record: its first line is not 'bdd-failure-record 1'"},
      {"HeaderWithCarriageReturn", "bdd-failure-record 1\r\nend 0\r\n",
       "it is a failure record of an unknown version '1\\r'"},
      {"OtherVersion", "bdd-failure-record 2\nend 0\n",
       "it is a failure record of an unknown version '2'"},
      {"HeaderOnly", "bdd-failure-record 1\n", "it is truncated: the end line is missing"},
      {"NoEndLine", "bdd-failure-record 1\nitem\ta\n", "it is truncated: the end line is missing"},
      {"LastLineIncomplete", "bdd-failure-record 1\nitem\ta\nend 1",
       "it is truncated: its last line is incomplete"},
      {"CountTooHigh", "bdd-failure-record 1\nitem\ta\nend 2\n",
       "line 3: the end line counts 2 items, but the record holds 1"},
      {"CountTooLow", "bdd-failure-record 1\nitem\ta\nitem\tb\nend 1\n",
       "line 4: the end line counts 1 items, but the record holds 2"},
      {"CountMissing", "bdd-failure-record 1\nend \n",
       "line 2: the end line has no valid item count"},
      {"CountNegative", "bdd-failure-record 1\nend -1\n",
       "line 2: the end line has no valid item count"},
      {"CountWithJunk", "bdd-failure-record 1\nend 0x\n",
       "line 2: the end line has no valid item count"},
      {"CountTooLarge", "bdd-failure-record 1\nend 99999999999999999999999\n",
       "line 2: the end line has no valid item count"},
      {"LinesAfterTheEnd", "bdd-failure-record 1\nend 0\nitem\ta\n",
       "line 3: more lines follow the end line"},
      {"EmptyLine", "bdd-failure-record 1\n\nend 0\n",
       "line 2: neither an item line nor the end line"},
      {"UnknownLine", "bdd-failure-record 1\nfailed a\nend 1\n",
       "line 2: neither an item line nor the end line"},
      {"ItemTagRunOn", "bdd-failure-record 1\nitems\tb\nend 1\n",
       "line 2: neither an item line nor the end line"},
      {"UnknownEscape", "bdd-failure-record 1\nitem\ta\\qb\nend 1\n", "line 2: an unknown escape"},
      {"ShortHexEscape", "bdd-failure-record 1\nitem\t\\x4\nend 1\n",
       "line 2: a \\x escape without two hex digits"},
      {"BadHexEscape", "bdd-failure-record 1\nitem\t\\xg0\nend 1\n",
       "line 2: a \\x escape without two hex digits"},
      {"UpperCaseHexEscape", "bdd-failure-record 1\nitem\t\\x4A\nend 1\n",
       "line 2: a \\x escape without two hex digits"},
      {"LoneBackslash", "bdd-failure-record 1\nitem\tab\\\nend 1\n",
       "line 2: a backslash at the end of a label"},
      {"RawControlByte", "bdd-failure-record 1\nitem\ta\x01\nend 1\n",
       "line 2: a control character that is not escaped"},
      {"RawNul", std::string("bdd-failure-record 1\nitem\ta\0b\nend 1\n", 36),
       "line 2: a control character that is not escaped"},
  };
}

class CorruptRecord : public testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptRecord, IsUnusableWithAWarningNamingTheFile) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  // Writes the bytes directly and not through writeFailureRecord(), which could not produce such
  // records.
  Sandbox::write(file, GetParam().text);
  auto read = readFailureRecord(file);
  const auto* unusable = std::get_if<UnusableRecord>(&read);
  ASSERT_NE(unusable, nullptr);
  // Compares the complete warning, so the file's name, the line number and the reason are all
  // fixed.
  EXPECT_EQ(unusable->warning,
            "cannot use the failure record " + file.string() + ": " + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Records, CorruptRecord, testing::ValuesIn(corruptCases()),
                         testing::PrintToStringParamName());

TEST(FailureRecordUnusable, EveryTruncationOfAValidRecordIsNoticed) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  // The three paths cover an escaped tab, a single label and a path without labels, so the cuts
  // fall into different kinds of lines.
  writeFailureRecord(file, {{"Parser", "Parser", "can parse\tbasic expressions"}, {"x"}, {}});
  const std::string whole = contentsOf(file);
  // Stops one short of the full size, because the whole record is valid. The longest cut lacks
  // nothing but the final newline and must still be noticed.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    Sandbox::write(file, whole.substr(0, length));
    const auto read = readFailureRecord(file);
    EXPECT_TRUE(std::holds_alternative<UnusableRecord>(read));
  }
}

TEST(FailureRecordUnusable, MissingAndUnreadableFilesAreUnusable) {
  Sandbox sandbox;
  std::filesystem::create_directory(sandbox.root() / "folder");
  // Neither case gets as far as the format: one path names nothing, the other names a folder, and
  // each has a reason of its own in the warning.
  const struct {
    std::filesystem::path file;
    std::string problem;
  } cases[] = {
      {sandbox.root() / "never-written", "it does not exist"},
      {sandbox.root() / "folder", "it is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    auto read = readFailureRecord(c.file);
    const auto* unusable = std::get_if<UnusableRecord>(&read);
    ASSERT_NE(unusable, nullptr);
    EXPECT_EQ(unusable->warning,
              "cannot use the failure record " + c.file.string() + ": " + c.problem);
  }
}

// Uses lstat(), so for a symbolic link it reports the link and not what it leads to. The word
// struct is needed in the return type because a function named stat hides the type's plain name.
struct stat statusOf(const std::filesystem::path& file) {
  struct stat status {};
  EXPECT_EQ(::lstat(file.c_str(), &status), 0) << file;
  return status;
}

std::vector<std::filesystem::path> sortedEntriesOf(const std::filesystem::path& folder) {
  auto entries = entriesOf(folder);
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The message of the error that writing a record to `file` throws; empty when none is thrown.
std::string writeError(const std::filesystem::path& file) {
  try {
    writeFailureRecord(file, {{"a"}});
  } catch (const std::system_error& error) {
    return error.what();
  }
  // Reached only if the write did not throw. The empty text returned then also fails the caller's
  // comparison.
  ADD_FAILURE() << "no error writing " << file;
  return {};
}

// Makes a Unix socket bound to `path`; the socket itself is closed again at once.
void makeSocket(const std::filesystem::path& path) {
  // The ASSERT macros leave with a plain return, so this helper has to return void.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, because one byte must remain for the zero that ends the name. The copy below
  // adds none, but the address was zeroed when it was made.
  ASSERT_LT(path.native().size(), sizeof address.sun_path);
  path.native().copy(address.sun_path, path.native().size());
  // Binding is what creates the entry in the folder, and that entry stays after the descriptor is
  // closed.
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST(FailureRecordDestination, ACharacterDeviceIsWrittenInPlaceAndStaysADevice) {
  Sandbox sandbox;
  const std::filesystem::path null = sandbox.root() / "null";
  // Making device nodes usually takes special rights, so an ordinary user gets a skipped test and
  // not a failed one.
  if (!testsupport::makeCharacterDevice(null, 1, 3))
    GTEST_SKIP() << "this user may not make device nodes";
  const struct stat before = statusOf(null);
  writeFailureRecord(null, {{"a"}});
  const struct stat after = statusOf(null);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  // Replacing the node by renaming a new file over it would change the inode. The same inode and
  // device number show that the record went into the existing device.
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(sortedEntriesOf(sandbox.root()),
            (std::vector<std::filesystem::path>{"home", "null", "work"}));
}

TEST(FailureRecordDestination, AFullDeviceFailsTheWriteNamingTheFile) {
  Sandbox sandbox;
  const std::filesystem::path full = sandbox.root() / "full";
  if (!testsupport::makeCharacterDevice(full, 1, 7))
    GTEST_SKIP() << "this user may not make device nodes";
  // The device takes no data, so the write itself fails and the system's own text for that error
  // ends the message.
  EXPECT_EQ(writeError(full),
            "cannot write the failure record " + full.string() + ": No space left on device");
  EXPECT_TRUE(S_ISCHR(statusOf(full).st_mode));
}

// Everything else that is not a regular file is refused, left as it is, and never opened.
TEST(FailureRecordDestination, WhatIsNeitherARegularFileNorACharacterDeviceIsRefused) {
  // The maker puts the special file at the given path, the reason is expected from both writer and
  // reader, and the type is what must still be there after the refusal.
  struct Case {
    const char* name;
    std::function<bool(const std::filesystem::path&)> make;  // false: skip the case
    std::string reason;
    mode_t type;
  };
  const std::vector<Case> cases{
      {"FIFO", [](const std::filesystem::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
       "it is a FIFO, not a regular file", S_IFIFO},
      {"socket",
       [](const std::filesystem::path& p) {
         // Failures inside this helper are reported by its own checks, so the case goes on either
         // way.
         makeSocket(p);
         return true;
       },
       "it is a socket, not a regular file", S_IFSOCK},
      {"empty folder",
       [](const std::filesystem::path& p) { return std::filesystem::create_directory(p); },
       "it is a directory", S_IFDIR},
      {"block device",
       [](const std::filesystem::path& p) { return testsupport::makeBlockDevice(p, 7, 0); },
       "it is a block device, not a regular file", S_IFBLK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh sandbox, since they all use the same file name.
    Sandbox sandbox;
    const std::filesystem::path file = sandbox.root() / "record";
    if (!c.make(file)) {
      std::cout << "skipped: cannot make a " << c.name << " here\n";
      // Passes over this one kind only. GTEST_SKIP would end the test and with it the remaining
      // cases.
      continue;
    }
    // Opening a FIFO that nobody has open at the other end would block, so a test that hangs here
    // or at the read below points to an open that should not happen.
    EXPECT_EQ(writeError(file),
              "cannot write the failure record " + file.string() + ": " + c.reason);
    // The mask removes the permission bits and leaves the kind of file.
    EXPECT_EQ(statusOf(file).st_mode & S_IFMT, c.type);
    EXPECT_EQ(sortedEntriesOf(sandbox.root()),
              (std::vector<std::filesystem::path>{"home", "record", "work"}));
    // Reading one for --rerun neither blocks nor reads it.
    auto read = readFailureRecord(file);
    // Has to stop the test, because std::get throws if the variant holds a list of paths.
    ASSERT_TRUE(std::holds_alternative<UnusableRecord>(read));
    EXPECT_EQ(std::get<UnusableRecord>(read).warning,
              "cannot use the failure record " + file.string() + ": " + c.reason);
  }
}

TEST(FailureRecordDestination, ALinkToARegularFileUpdatesThatFileBesideItselfKeepingItsMode) {
  Sandbox sandbox;
  const std::filesystem::path target = sandbox.home() / "record";
  writeFailureRecord(target, {{"old"}});
  // An unusual mode, so that keeping it can be told from making the file anew: with a umask of 022
  // a fresh record would get 0644.
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
  const std::filesystem::path link = sandbox.work() / "link";
  // A relative target is resolved from the folder of the link, here work, and not from the current
  // folder.
  std::filesystem::create_symlink("../home/record", link);

  writeFailureRecord(link, {{"new"}});
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "../home/record");
  EXPECT_EQ(readBack(target), (std::vector<ItemPath>{{"new"}}));
  // The mask takes in the set-id and sticky bits along with the permissions, so none of those may
  // appear either.
  EXPECT_EQ(statusOf(target).st_mode & 07777, 0604u);
  // Replacing may need a temporary file. These two listings show that none stays behind, neither
  // beside the target nor beside the link.
  EXPECT_EQ(entriesOf(sandbox.home()), std::vector<std::filesystem::path>{"record"});
  EXPECT_EQ(entriesOf(sandbox.work()), std::vector<std::filesystem::path>{"link"});
}

TEST(FailureRecordDestination, LinksAreFollowedToWhatTheyNameWhateverThatIs) {
  // The link under test points to "target" in the sandbox's root, and each case decides what is
  // found there.
  struct Case {
    const char* name;
    std::function<bool(const Sandbox&)> make;  // makes root/target, or nothing; false: skip
    std::string problem;                       // empty: the write succeeds
  };
  const std::vector<Case> cases{
      {"nothing: the record is made there", [](const Sandbox&) { return true; }, ""},
      {"a chain of links to a file",
       [](const Sandbox& s) {
         Sandbox::write(s.root() / "file", "");
         std::filesystem::create_symlink("file", s.root() / "target");
         return true;
       },
       ""},
      {"a FIFO",
       [](const Sandbox& s) { return ::mkfifo((s.root() / "target").c_str(), 0600) == 0; },
       "it is a FIFO, not a regular file"},
      {"a folder",
       [](const Sandbox& s) { return std::filesystem::create_directory(s.root() / "target"); },
       "it is a directory"},
      {"a null device",
       [](const Sandbox& s) { return testsupport::makeCharacterDevice(s.root() / "target", 1, 3); },
       ""},
      {"a loop of links",
       [](const Sandbox& s) {
         // Closes the circle: link leads to target and target leads back to link, so following
         // them never ends at a file.
         std::filesystem::create_symlink("link", s.root() / "target");
         return true;
       },
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sandbox;
    const std::filesystem::path link = sandbox.root() / "link";
    // Made before its target exists, which is allowed for a symbolic link. The first case leaves
    // it dangling on purpose.
    std::filesystem::create_symlink("target", link);
    if (!c.make(sandbox)) {
      std::cout << "skipped: " << c.name << "\n";
      continue;
    }
    // Zeroed beforehand, since a mode of 0 is taken below to mean that nothing was there.
    struct stat before {};
    ::lstat((sandbox.root() / "target").c_str(), &before);  // all zero when nothing is there
    if (c.problem.empty()) {
      EXPECT_NO_THROW(writeFailureRecord(link, {{"a"}}));
    } else {
      // The message names the link as the caller gave it, not the path it leads to.
      EXPECT_EQ(writeError(link),
                "cannot write the failure record " + link.string() + ": " + c.problem);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Whatever the link led to keeps its kind; a record made where nothing was is regular.
    const struct stat after = statusOf(sandbox.root() / "target");
    // Both states come from lstat(), so in the chain case the target is itself a link and must
    // still be one. Where nothing was before, a regular file is expected.
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode == 0 ? S_IFREG : before.st_mode & S_IFMT);
  }
}

TEST(FailureRecordReplacement, TheNewRecordKeepsTheOldOnesMode) {
  // The modes differ in what group and others may do, so a mode that was fixed or taken from the
  // umask could match only some of them.
  for (const mode_t mode : {0600u, 0640u, 0644u, 0664u, 0604u}) {
    SCOPED_TRACE(mode);
    Sandbox sandbox;
    const std::filesystem::path file = sandbox.root() / "failures";
    writeFailureRecord(file, {{"old"}});
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    writeFailureRecord(file, {{"new"}});
    EXPECT_EQ(statusOf(file).st_mode & 07777, mode);
    EXPECT_EQ(readBack(file), (std::vector<ItemPath>{{"new"}}));
  }
}

TEST(FailureRecordReplacement, TheNewRecordKeepsTheOldOnesOwnerWherePermitted) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  writeFailureRecord(file, {{"old"}});
  const uid_t otherUser = 4321;
  const gid_t otherGroup = 4322;
  // Giving a file to another user normally needs privileges. The two numbers need not belong to
  // existing accounts.
  if (::chown(file.c_str(), otherUser, otherGroup) != 0)
    GTEST_SKIP() << "this user may not give files away";
  writeFailureRecord(file, {{"new"}});
  const struct stat status = statusOf(file);
  EXPECT_EQ(status.st_uid, otherUser);
  EXPECT_EQ(status.st_gid, otherGroup);
}

TEST(FailureRecordReplacement, ANewRecordGetsTheModeThatTheUmaskLeaves) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  // umask() returns the mask it replaces. It holds for the whole process, so the old one is put
  // back right after the write.
  const mode_t mask = ::umask(027);
  writeFailureRecord(file, {{"a"}});
  ::umask(mask);
  // 0666 without the bits of 027 leaves 0640.
  EXPECT_EQ(statusOf(file).st_mode & 07777, 0640u);
}

// The temporary file starts as this user's alone; a new record gets what the umask leaves.
struct Umask {
  // A type of its own lets the test library find PrintTo() below. A bare mode_t would be printed
  // as a decimal number.
  mode_t bits;
};

// Shown in octal, as umasks are written.
void PrintTo(const Umask& umask, std::ostream* out) {
  char text[8];
  // The mask 0022 gives "0022", which is also used as the end of the test's name. Longer output
  // would be cut to fit the buffer.
  std::snprintf(text, sizeof text, "0%03o", umask.bits);
  *out << text;
}

class NewRecordMode : public testing::TestWithParam<Umask> {};

TEST_P(NewRecordMode, IsWhatTheUmaskLeavesOfReadAndWriteForAll) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  const mode_t mask = ::umask(GetParam().bits);
  writeFailureRecord(file, {{"a"}});
  ::umask(mask);
  // The mask 0266 leaves 0400, which lets the owner read but not write, and the write must succeed
  // nevertheless.
  EXPECT_EQ(statusOf(file).st_mode & 07777, 0666u & ~GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewRecordMode,
                         testing::Values(Umask{0000}, Umask{0002}, Umask{0022}, Umask{0027},
                                         Umask{0077}, Umask{0266}),
                         testing::PrintToStringParamName());

TEST(FailureRecordReplacement, NamesUpToTheLongestAllowedCanBeWritten) {
  // 255 bytes is the usual limit for one file name. A temporary name made by adding to the
  // record's name would pass that limit for the longer lengths here, so these cases guard how that
  // name is formed.
  for (const std::size_t length :
       {std::size_t{200}, std::size_t{238}, std::size_t{243}, std::size_t{250}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    Sandbox sandbox;
    const std::filesystem::path file = sandbox.root() / std::string(length, 'r');
    writeFailureRecord(file, {{"first"}});
    // The second write goes over an existing record, so replacing is tried at each length as well
    // as creating.
    writeFailureRecord(file, {{"second"}});
    EXPECT_EQ(readBack(file), (std::vector<ItemPath>{{"second"}}));
    EXPECT_EQ(entriesOf(sandbox.root()).size(), 3u);  // home, work and the record
  }
}

TEST(FailureRecordName, ANameWithANulByteIsNeitherWrittenNorRead) {
  Sandbox sandbox;
  // The NUL is added as a string of one character, because a literal starting with it would be
  // taken as empty.
  const std::filesystem::path file =
      (sandbox.root() / "fail").native() + std::string(1, '\0') + "ures";
  const std::string shown = (sandbox.root() / "fail").string() + "\\x00ures";
  EXPECT_EQ(writeError(file),
            "cannot write the failure record " + shown + ": its name holds a NUL byte");
  // Passed on as a C string, the name would end at the NUL and a file called "fail" would appear.
  EXPECT_FALSE(std::filesystem::exists(sandbox.root() / "fail"));
  auto read = readFailureRecord(file);
  ASSERT_TRUE(std::holds_alternative<UnusableRecord>(read));
  EXPECT_EQ(std::get<UnusableRecord>(read).warning,
            "cannot use the failure record " + shown + ": its name holds a NUL byte");
}

TEST(FailureRecordName, ControlCharactersInTheNameAreEscapedInMessages) {
  Sandbox sandbox;
  // The folder is never made, so both writing and reading fail, and each message has to show the
  // name.
  const std::filesystem::path file = sandbox.root() / "missing\n\x1b[31m" / "failures";
  // The writer reports the system's text for a missing folder, whereas the reader below has its
  // own wording, "it does not exist".
  EXPECT_EQ(writeError(file), "cannot write the failure record " + sandbox.root().string() +
                                  "/missing\\n\\x1b[31m/failures: No such file or directory");
  auto read = readFailureRecord(file);
  ASSERT_TRUE(std::holds_alternative<UnusableRecord>(read));
  EXPECT_EQ(std::get<UnusableRecord>(read).warning,
            "cannot use the failure record " + sandbox.root().string() +
                "/missing\\n\\x1b[31m/failures: it does not exist");
}

TEST(FailureRecordUnusable, AHugeFileIsRefusedWithoutBeingRead) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  // The file must exist first, since resize_file() changes only a file that is there.
  Sandbox::write(file, "");
  // 64 shifted left by 20 bits is 67108864, and the added byte puts the file just over the limit.
  std::filesystem::resize_file(file, (std::uintmax_t{64} << 20) + 1);  // sparse: costs no disk
  auto read = readFailureRecord(file);
  ASSERT_TRUE(std::holds_alternative<UnusableRecord>(read));
  EXPECT_EQ(std::get<UnusableRecord>(read).warning,
            "cannot use the failure record " + file.string() +
                ": it holds more than 64 MiB (67108864 bytes), the most that is read");
}

}  // namespace
}  // namespace bdd::recordtest
