#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "Parser.hpp"

namespace vesk {
namespace {

using namespace std::string_view_literals;

struct QuotingCase {
  std::string_view text;    // UTF-8, possibly ill-formed
  std::string_view quoted;  // what stands between the two double quotes
};

void expectQuoted(const std::vector<QuotingCase>& cases) {
  for (const QuotingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "expected quoted form: " << c.quoted);
    EXPECT_EQ(show(Text{c.text}), "\"" + std::string{c.quoted} + "\"");
  }
}

TEST(QuotedText, WritesPrintableAsciiAsItselfButQuotesAndBackslashes) {
  expectQuoted({
      {"unimplemented", "unimplemented"},
      {"", ""},
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"' ", "' "},
      {" ~", " ~"},  // both ends of the printable range
      {"a\"b\\c", "a\\\"b\\\\c"},
  });
}

TEST(QuotedText, WritesEveryControlCharacterByItsEscapeName) {
  expectQuoted({
      {"\0"sv, "\\NUL"}, {"\x01", "\\SOH"}, {"\x02", "\\STX"}, {"\x03", "\\ETX"}, {"\x04", "\\EOT"},
      {"\x05", "\\ENQ"}, {"\x06", "\\ACK"}, {"\x07", "\\a"},   {"\x08", "\\b"},   {"\x09", "\\t"},
      {"\x0A", "\\n"},   {"\x0B", "\\v"},   {"\x0C", "\\f"},   {"\x0D", "\\r"},   {"\x0E", "\\SO"},
      {"\x0F", "\\SI"},  {"\x10", "\\DLE"}, {"\x11", "\\DC1"}, {"\x12", "\\DC2"}, {"\x13", "\\DC3"},
      {"\x14", "\\DC4"}, {"\x15", "\\NAK"}, {"\x16", "\\SYN"}, {"\x17", "\\ETB"}, {"\x18", "\\CAN"},
      {"\x19", "\\EM"},  {"\x1A", "\\SUB"}, {"\x1B", "\\ESC"}, {"\x1C", "\\FS"},  {"\x1D", "\\GS"},
      {"\x1E", "\\RS"},  {"\x1F", "\\US"},  {"\x7F", "\\DEL"},
  });
}

TEST(QuotedText, WritesCharactersBeyondAsciiAsDecimalEscapes) {
  expectQuoted({
      {"λ", "\\955"},
      {"\xC2\x80", "\\128"},              // U+0080, the first one escaped
      {"\xDF\xBF", "\\2047"},             // U+07FF
      {"\xE0\xA0\x80", "\\2048"},         // U+0800
      {"\xEF\xBF\xBF", "\\65535"},        // U+FFFF
      {"\xF0\x90\x80\x80", "\\65536"},    // U+10000
      {"\xF4\x8F\xBF\xBF", "\\1114111"},  // U+10FFFF, the last code point
      {"éa", "\\233a"},                   // é then a letter: no separator
      {"é\"", "\\233\\\""},               // é then a double quote
      {"λx. x", "\\955x. x"},
  });
}

// A three-digit octal escape in a C++ literal (\001, \177, \377) ends before a following digit.
TEST(QuotedText, SeparatesAnEscapeFromACharacterThatWouldExtendIt) {
  expectQuoted({
      {"é1", "\\233\\&1"},  // a digit after a decimal escape
      {"é0", "\\233\\&0"},
      {"é9", "\\233\\&9"},
      {"λλ", "\\955\\955"},   // a backslash after one needs no separator
      {"\x0EH", "\\SO\\&H"},  // \SOH would read as U+0001
      {"\x0EI", "\\SOI"},
      {"\x0E\x0E", "\\SO\\SO"},
      {"\x0Eh", "\\SOh"},
      {"\0012", "\\SOH2"},  // no other control name takes a separator
      {"\0001"sv, "\\NUL1"},
      {"\1771", "\\DEL1"},
      {"\n1", "\\n1"},
      {"1é", "1\\233"},  // the digit before the escape is plain
  });
}

TEST(QuotedText, WritesEachIllFormedByteAsTheReplacementCharacter) {
  expectQuoted({
      {"\xFF", "\\65533"},
      {"\x80", "\\65533"},             // a stray continuation byte
      {"\xC0\xAF", "\\65533\\65533"},  // an overlong "/"
      {"\xE0\x80\xAF", "\\65533\\65533\\65533"},
      {"\xED\xA0\x80", "\\65533\\65533\\65533"},             // a surrogate
      {"\xF4\x90\x80\x80", "\\65533\\65533\\65533\\65533"},  // above U+10FFFF
      {"\xE2\x82", "\\65533\\65533"},                        // cut short by the end
      {"\xE2\x82x", "\\65533\\65533x"},                  // cut short by a letter, which survives
      {"\xE2\x82\xE2\x82\xAC", "\\65533\\65533\\8364"},  // and a whole € after it survives
      {"\3771", "\\65533\\&1"},                          // the separator applies as for any escape
      {"\xC3", "\\65533"},
      {"a\xF8z", "a\\65533z"},
  });
}

TEST(QuotedText, OutputIsAsciiWhateverTheText) {
  const std::string_view texts[] = {"λ\xFF\xC3", "\xE2\x82\xAC\xF0\x9F\x98\x80", "\0\x7F\x80"sv};
  for (const std::string_view text : texts) {
    for (const char byte : show(Text{text})) {
      EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
    }
  }
}

TEST(QuotedText, IgnoresThePrecedenceAndAppendsTheContinuation) {
  const Text text{"a\"λ"};
  const std::int64_t precedences[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, 10, 11, 12,
                                      std::numeric_limits<std::int64_t>::max()};
  for (const std::int64_t precedence : precedences) {
    SCOPED_TRACE(precedence);
    EXPECT_EQ(showsPrec(precedence, text, ""), R"("a\"\955")");
    // A digit in the continuation is not the text's next character: no separator.
    EXPECT_EQ(showsPrec(precedence, text, "1 rest"), R"("a\"\955"1 rest)");
  }
}

TEST(QuotedText, ListsQuotedTexts) {
  const std::vector<Text> none;
  const std::vector<Text> two{Text{"a"}, Text{"λ,"}};
  EXPECT_EQ(showList(none, ""), "[]");
  EXPECT_EQ(showList(two, ""), R"(["a","\955,"])");
  EXPECT_EQ(showList(two, "!"), R"(["a","\955,"]!)");
}

}  // namespace
}  // namespace vesk
