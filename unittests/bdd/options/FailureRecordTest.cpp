// The failure record: round trips of any path, replacement of an old record, and corrupt
// records that must come back as unusable rather than as a crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <bdd/FailureRecord.hpp>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "Sandbox.hpp"

namespace bdd::testing {
namespace {

// Takes the size first and reads in binary mode, so that NUL bytes and line ends come back exactly
// as stored.
std::string contentsOf(const std::filesystem::path& file) {
  std::string text(std::filesystem::file_size(file), '\0');
  std::ifstream in(file, std::ios::binary);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// Gives bare names, in whatever order the directory lists them. A caller expecting more than one
// entry has to sort them first.
std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    entries.push_back(entry.path().filename());
  }
  return entries;
}

// An unusable record is reported as a test failure with its warning, and an empty list is returned
// so that the test can go on. The failure stands even where an empty list is the expected value.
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
  // Counts in an int because a char cannot reach 256, so a loop over chars would not end.
  for (int byte = 0; byte < 256; ++byte) {
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

// `name` becomes part of the test's name, so it must be unique within the table and hold only
// characters that GoogleTest accepts there.
struct RoundTripCase {
  std::string name;
  std::vector<ItemPath> failures;
};

// Shown by its name when a case fails.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
  *out << c.name;
}

// Three kinds of emptiness must stay apart: no failures, one failure with an empty path, and one
// path with a single empty label. Labels that look like escapes or like lines of the format must
// come back as plain text. Strings holding a NUL are given with their length, since a bare literal
// would be cut off there.
std::vector<RoundTripCase> roundTripCases() {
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

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ReadsBackWhatWasWritten) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  writeFailureRecord(file, GetParam().failures);
  // Lists are compared entry by entry, so order and repetition count: the path b, x appears twice
  // in one case and must come back twice.
  EXPECT_EQ(readBack(file), GetParam().failures);
}

INSTANTIATE_TEST_SUITE_P(Records, RoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& test) { return test.param.name; });

TEST(FailureRecord, ManyItemsRoundTrip) {
  std::vector<ItemPath> failures;
  for (int i = 0; i < 5000; ++i) {
    // Group labels repeat while item labels differ: i = 8 gives "group 1" and "item 8", and i = 15
    // gives "group 1" and "item 15".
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
  // Tabs separate the labels, so a newline inside a label has to be escaped to keep the item on
  // one line. The last line counts items, not labels: one path of two labels gives "end 1".
  EXPECT_EQ(text, "bdd-failure-record 1\nitem\ta\\nb\tc\nend 1\n");
}

// The folder is made for this test alone, so that the final listing would show any temporary file
// left beside the record.
TEST(FailureRecord, ANewRecordReplacesTheOldOneAndLeavesNothingBehind) {
  Sandbox sandbox;
  const std::filesystem::path folder = sandbox.root() / "records";
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / "failures";
  writeFailureRecord(file, {{"old", "one"}, {"old", "two"}});
  writeFailureRecord(file, {{"new"}});
  EXPECT_EQ(readBack(file), (std::vector<ItemPath>{{"new"}}));
  // Having no failures is recorded too. The file stays and reads back as an empty list, so the old
  // entries cannot linger.
  writeFailureRecord(file, {});
  EXPECT_EQ(readBack(file), std::vector<ItemPath>{});
  EXPECT_EQ(entriesOf(folder), std::vector<std::filesystem::path>{"failures"});
}

TEST(FailureRecord, AFileNameWithoutAFolderIsWrittenInTheCurrentOne) {
  Sandbox sandbox;
  // Changes the current folder for its lifetime. That folder belongs to the whole process, so it
  // must be restored before other code relies on it.
  struct InFolder {
    explicit InFolder(const std::filesystem::path& folder) {
      std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(previous); }
    // Initialised before the constructor's body runs, so it holds the folder that was current
    // before the change.
    std::filesystem::path previous = std::filesystem::current_path();
  };
  {
    // The inner scope ends before the record is read, so the check uses the full path from the old
    // folder and shows where the file really went.
    const InFolder inWork(sandbox.work());
    writeFailureRecord("failures", {{"here"}});
  }
  EXPECT_EQ(readBack(sandbox.work() / "failures"), (std::vector<ItemPath>{{"here"}}));
}

// Writing fails in two ways: the parent folder is missing, or the target is a directory that is
// not empty and so cannot be replaced by a file.
TEST(FailureRecord, WriteFailuresThrowNamingTheFileAndLeaveNoTemporary) {
  Sandbox sandbox;
  const std::filesystem::path inMissingFolder = sandbox.root() / "missing" / "failures";
  const std::filesystem::path onADirectory = sandbox.root() / "taken";
  std::filesystem::create_directory(onADirectory);
  std::filesystem::create_directory(onADirectory / "inside");
  for (const auto& file : {inMissingFolder, onADirectory}) {
    SCOPED_TRACE(file.string());
    try {
      writeFailureRecord(file, {{"a"}});
      ADD_FAILURE() << "no exception";
    } catch (const std::system_error& error) {
      EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
  }
  // A failed write must not create the missing folder, and must leave the directory in its way
  // with its contents.
  EXPECT_FALSE(std::filesystem::exists(sandbox.root() / "missing"));
  EXPECT_EQ(entriesOf(onADirectory), std::vector<std::filesystem::path>{"inside"});
  // Sorted because directory listings have no fixed order. "home" and "work" belong to the sandbox
  // and "taken" was made above, so any further name would be a leftover.
  auto top = entriesOf(sandbox.root());
  std::sort(top.begin(), top.end());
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

class CorruptRecord : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptRecord, IsUnusableWithAWarningNamingTheFile) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  Sandbox::write(file, GetParam().text);
  auto read = readFailureRecord(file);
  const auto* unusable = std::get_if<UnusableRecord>(&read);
  // Stops the test here, since the next check reads through the pointer.
  ASSERT_NE(unusable, nullptr);
  // Compares the whole warning, so changing any wording means changing the table as well.
  EXPECT_EQ(unusable->warning,
            "cannot use the failure record " + file.string() + ": " + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Records, CorruptRecord, ::testing::ValuesIn(corruptCases()),
                         [](const auto& test) { return test.param.name; });

TEST(FailureRecordUnusable, EveryTruncationOfAValidRecordIsNoticed) {
  Sandbox sandbox;
  const std::filesystem::path file = sandbox.root() / "failures";
  // The paths include an escaped tab and an empty path, so that some cuts fall inside an escape
  // and others right after a complete item line.
  writeFailureRecord(file, {{"Parser", "Parser", "can parse\tbasic expressions"}, {"x"}, {}});
  const std::string whole = contentsOf(file);
  // Tries each length from zero up to one byte short of the whole. The longest cut loses just the
  // final newline, leaving "end 3" with the right count, and must still be rejected.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    Sandbox::write(file, whole.substr(0, length));
    const auto read = readFailureRecord(file);
    EXPECT_TRUE(std::holds_alternative<UnusableRecord>(read));
  }
}

// Neither a missing file nor a directory may raise an exception. Both come back as an unusable
// record with a warning, like corrupt contents do.
TEST(FailureRecordUnusable, MissingAndUnreadableFilesAreUnusable) {
  Sandbox sandbox;
  std::filesystem::create_directory(sandbox.root() / "folder");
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

}  // namespace
}  // namespace bdd::testing
