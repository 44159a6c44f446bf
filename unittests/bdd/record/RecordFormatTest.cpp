// The text of a failure record, written and read without any file: version 1 byte for byte, and
// records written by earlier builds still read.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "RecordFormat.hpp"

namespace bdd::recordtest {
namespace {

using detail::decodeRecord;
using detail::encodeRecord;
using detail::MalformedRecord;

std::vector<ItemPath> decoded(std::string_view text) {
  auto result = decodeRecord(text);
  if (const auto* malformed = std::get_if<MalformedRecord>(&result)) {
    ADD_FAILURE() << malformed->problem;
    return {};
  }
  return std::get<std::vector<ItemPath>>(std::move(result));
}

// Every kind of byte that the escaping of version 1 treats apart, and what it is written as.
TEST(RecordFormat, WritesVersionOneByteForByte) {
  const std::vector<ItemPath> failures = {
      {"plain", "a\\b", "tab\there", "line\nbreak", "cr\r"},
      {std::string("nul\0", 4), "\x01\x1f\x7f", "\x1b[1m"},
      {"λx. x", "\x80\xff", "'quotes' \"too\"", ""},
      {},
  };
  EXPECT_EQ(encodeRecord(failures),
            "bdd-failure-record 1\n"
            "item\tplain\ta\\\\b\ttab\\there\tline\\nbreak\tcr\\r\n"
            "item\tnul\\x00\t\\x01\\x1f\\x7f\t\\x1b[1m\n"
            "item\tλx. x\t\x80\xff\t'quotes' \"too\"\t\n"
            "item\n"
            "end 4\n");
}

// Text as earlier builds wrote it: the format is read as it has always been.
TEST(RecordFormat, ReadsARecordAsEarlierBuildsWroteIt) {
  EXPECT_EQ(decoded("bdd-failure-record 1\n"
                    "item\tParser\tParser\tcan parse basic expressions\n"
                    "item\ta\\\\b\t\\t\\n\\r\t\\x00\\x7f\t\n"
                    "end 2\n"),
            (std::vector<ItemPath>{{"Parser", "Parser", "can parse basic expressions"},
                                   {"a\\b", "\t\n\r", std::string("\0\x7f", 2), ""}}));
  EXPECT_EQ(decoded("bdd-failure-record 1\nend 0\n"), std::vector<ItemPath>{});
}

// Many paths of random bytes come back as they were written.
TEST(RecordFormat, ReadsBackWhatItWrites) {
  std::mt19937 random(2024);
  std::vector<ItemPath> failures;
  for (int item = 0; item < 500; ++item) {
    ItemPath path(random() % 5);
    for (std::string& label : path) {
      label.resize(random() % 12);
      for (char& c : label) {
        c = static_cast<char>(random() % 256);
      }
    }
    failures.push_back(std::move(path));
  }
  EXPECT_EQ(decoded(encodeRecord(failures)), failures);
}

}  // namespace
}  // namespace bdd::recordtest
