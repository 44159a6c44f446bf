#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Parser.hpp"

namespace vesk {
namespace {

using namespace std::string_view_literals;

TEST(Text, KeepsTheBytesItIsBuiltFromWhateverTheSourceType) {
  const std::string fromString = "λx. x";
  EXPECT_EQ(Text{"λx. x"}.utf8(), "λx. x"sv);
  EXPECT_EQ(Text{fromString}.utf8(), "λx. x"sv);
  EXPECT_EQ(Text{"λx. x"sv}.utf8(), "λx. x"sv);
  EXPECT_EQ(Text{""}.utf8(), ""sv);
}

TEST(Text, KeepsEmbeddedNulAndControlBytes) {
  const Text text{"a\0b\x1b\x7f"sv};
  EXPECT_EQ(text.utf8(), "a\0b\x1b\x7f"sv);
  EXPECT_EQ(text.utf8().size(), 5U);
}

TEST(Text, CopiesShareOneBufferAndLeaveItUnchanged) {
  std::string source = "shared";
  const Text original{source};
  source[0] = 'S';             // the text took its own copy of the characters
  const Text copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(copy.utf8().data(), original.utf8().data());
  EXPECT_EQ(copy.utf8(), "shared"sv);
}

TEST(Text, MovedFromTextReadsAsEmpty) {
  Text source{"gone"};
  const Text target = std::move(source);
  EXPECT_EQ(target.utf8(), "gone"sv);
  EXPECT_EQ(source.utf8(), ""sv);  // NOLINT(bugprone-use-after-move)
}

TEST(Text, EqualityIsCharacterByCharacter) {
  struct Case {
    std::string_view left;
    std::string_view right;
    bool equal;
  };
  const Case cases[] = {
      {"unimplemented", "unimplemented", true},
      {"", "", true},
      {"λ", "λ", true},
      {"x", "X", false},
      {"unimplemented", "Unimplemented", false},
      {"x", "xy", false},
      {"", "x", false},
      {"x ", "x", false},
      {"\xC3\xA9", "e\xCC\x81", false},  // precomposed é against e + combining acute
      {"a\0b"sv, "a\0c"sv, false},
      {"a\0"sv, "a", false},
      // Ill-formed bytes equal only the very same bytes.
      {"\xFF", "\xFF", true},
      {"\xFF", "\xFE", false},
      {"\xFF", "\xEF\xBF\xBD", false},  // not the same as a genuine U+FFFD
      {"\xC0\xAF", "/", false},         // an overlong form is not the character it spells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.left << "\" against \"" << c.right << '"');
    const Text left{c.left};
    const Text right{c.right};
    EXPECT_EQ(left == right, c.equal);
    EXPECT_EQ(right == left, c.equal);
    EXPECT_EQ(left != right, !c.equal);
  }
}

}  // namespace
}  // namespace vesk
