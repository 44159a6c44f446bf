// The report in the encoding of the process's locale: converting the framework's UTF-8, finding
// the locale's encoding, and what a whole run writes under each locale.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <bdd/FileDescriptorSink.hpp>
#include <bdd/TextEncoding.hpp>
#include <cstdlib>
#include <stdexcept>

#include "ChildRun.hpp"
#include "EncodingConverter.hpp"
#include "Harness.hpp"
#include "Locales.hpp"

namespace bdd::coretest {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// Feeds the pieces, in order, to one converter, so bytes that a piece leaves incomplete wait for
// the next; finish() then writes out what is still held back. An unknown codeset throws here,
// which fails the test instead of using a null converter.
std::string converted(const std::string& codeset, std::initializer_list<std::string> pieces) {
  const auto converter = detail::EncodingConverter::to(codeset);
  if (!converter)
    throw std::runtime_error("no converter to " + codeset);
  std::string out;
  for (const auto& piece : pieces)
    converter->convert(piece, out);
  converter->finish(out);
  return out;
}

TEST(EncodingConverterTest, ConvertsWhatTheEncodingHasAndShowsWhatItLacks) {
  struct Case {
    const char* codeset;
    std::string utf8;
    std::string expected;
  };
  // A character the encoding lacks becomes its code point in angle brackets, so → turns into
  // <U+2192> in ISO-8859-7, while λ is the single byte 0xEB there. In the row with 0xCE and x,
  // 0xCE opens a two-byte character that x cannot continue, so 0xCE is shown as a bad byte and x
  // is kept. In ISO-2022-JP, ESC $ B enters the two-byte set and ESC ( B returns to ASCII.
  const std::vector<Case> cases{
      {"ISO-8859-7", "λx. x", "\xEBx. x"},
      {"ISO-8859-7", "a → b", "a <U+2192> b"},
      {"ISO-8859-7", "\xF0\x9F\x98\x80 beyond the plane", "<U+1F600> beyond the plane"},
      {"ISO-8859-1", "é λ", "\xE9 <U+03BB>"},
      {"KOI8-R", "λ Жук", "<U+03BB> \xF6\xD5\xCB"},
      {"EUC-JP", "日本", "\xC6\xFC\xCB\xDC"},
      // A shifting encoding: the replacement is written in its ASCII state, and the text ends
      // there too.
      {"ISO-2022-JP", "日\xF0\x9F\x98\x80日", "\x1b$BF|\x1b(B<U+1F600>\x1b$BF|\x1b(B"},
      // Bytes that are not UTF-8 are shown one by one.
      {"ISO-8859-7", "bad \xFF byte", "bad <0xFF> byte"},
      {"ISO-8859-7", "\xCEx", "<0xCE>x"},
      {"ISO-8859-7", "\xC0\xAF overlong", "<0xC0><0xAF> overlong"},
      {"ISO-8859-7", "\xED\xA0\x80 surrogate", "<0xED><0xA0><0x80> surrogate"},
      {"ISO-8859-7", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + ": " + c.utf8);
    EXPECT_EQ(converted(c.codeset, {c.utf8}), c.expected);
  }
}

TEST(EncodingConverterTest, ACharacterSplitAcrossWritesIsKeptWholeAndOneLeftIncompleteIsShown) {
  // In UTF-8, λ is 0xCE 0xBB and → is 0xE2 0x86 0x92. The first bytes must be held until the rest
  // arrives; in the last line nothing follows 0xCE, so finish() has to show it.
  EXPECT_EQ(converted("ISO-8859-7", {"x\xCE", "\xBBy"}), "x\xEBy");
  EXPECT_EQ(converted("ISO-8859-7", {"\xE2\x86", "\x92"}), "<U+2192>");
  EXPECT_EQ(converted("ISO-8859-7", {"end \xCE"}), "end <0xCE>");
}

TEST(EncodingConverterTest, AnEncodingTheLibraryDoesNotKnowHasNoConverter) {
  EXPECT_EQ(detail::EncodingConverter::to("NO-SUCH-ENCODING-AT-ALL"), nullptr);
}

TEST(TextEncodingTest, UnicodeAndAsciiLocalesPassUtf8Through) {
  struct Case {
    const char* locale;
    const char* codeset;
  };
  // A locale that is not installed reports the codeset of C. ASCII lets UTF-8 through as well, so
  // λ is not replaced under C as it would be for an encoding that lacks it.
  for (const Case& c :
       {Case{"C.UTF-8", "UTF-8"}, Case{"C", "ANSI_X3.4-1968"}, Case{"POSIX", "ANSI_X3.4-1968"},
        Case{"no_SUCH.LOCALE", "ANSI_X3.4-1968"}}) {
    SCOPED_TRACE(c.locale);
    const TextEncoding encoding = TextEncoding::ofLocale(c.locale);
    EXPECT_EQ(encoding.codeset(), c.codeset);
    EXPECT_TRUE(encoding.passesUtf8Through());
    // No converter stands between the report and the descriptor.
    const FileDescriptorSink sink(STDOUT_FILENO, "standard output", Delivery::whenFlushed,
                                  encoding);
    EXPECT_TRUE(sink.passesUtf8Through());
  }
  EXPECT_TRUE(TextEncoding::utf8().passesUtf8Through());
}

// Prints a group and an item whose labels hold a character that ISO-8859-7 has and one that it
// lacks.
void runsAGreekSuite(const Process& process) {
  static const Forest trees = {describe("λ-terms", {it("maps → to", [] {})})};
  runToTheVerdict(trees, process);
}

void runsAGreekSuiteThatCrashes(const Process& process) {
  // The first item passes before the second aborts, so there is a decided line to find in the
  // output.
  static const Forest trees = {
      describe("λ-terms", {it("maps → to", [] {}), it("crashes", [] { std::abort(); })})};
  runToTheVerdict(trees, process);
}

// The exception leaves `main` itself, outside any item, so it is the top-level handler that
// reports it on standard error.
void failsWithAGreekMessage(const Process&) {
  throw std::runtime_error("λ is gone");
}

// Builds one Greek locale in two encodings, once for all tests of the class, in a scratch folder
// that the children are pointed to through LOCPATH. The parent's own environment stays as it is.
class LocaleRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    testsupport::buildLocale(folder_->path(), "el_GR", "ISO-8859-7", "el_GR.ISO-8859-7");
    testsupport::buildLocale(folder_->path(), "el_GR", "UTF-8", "el_GR.UTF-8");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static Variables withLocales(Variables variables) {
    variables.emplace_back("LOCPATH", folder_->path().string());
    return variables;
  }
  static ScratchFolder* folder_;
};
ScratchFolder* LocaleRunTest::folder_ = nullptr;

TEST_F(LocaleRunTest, TheReportIsInTheEncodingOfTheLocaleTheEnvironmentNames) {
  const std::string greek = "\xEB-terms\n  maps <U+2192> to [passed]\n";
  const std::string unicode = "λ-terms\n  maps → to [passed]\n";
  struct Case {
    const char* name;
    Variables variables;
    // Refers to one of the two strings above, which must outlive the cases.
    const std::string& report;
  };
  // The first of LC_ALL, LC_CTYPE and LANG that is set decides: in the row named C, LC_ALL is C,
  // so the Greek LANG has no effect and λ stays UTF-8. A locale that is not installed gives UTF-8
  // too.
  const std::vector<Case> cases{
      {"LC_ALL first", {{"LC_ALL", "el_GR.ISO-8859-7"}, {"LC_CTYPE", "el_GR.UTF-8"}}, greek},
      {"LC_CTYPE next", {{"LC_CTYPE", "el_GR.ISO-8859-7"}, {"LANG", "el_GR.UTF-8"}}, greek},
      {"LANG last", {{"LANG", "el_GR.ISO-8859-7"}}, greek},
      {"LC_ALL over LC_CTYPE",
       {{"LC_ALL", "el_GR.UTF-8"}, {"LC_CTYPE", "el_GR.ISO-8859-7"}},
       unicode},
      {"LC_CTYPE over LANG", {{"LC_CTYPE", "el_GR.UTF-8"}, {"LANG", "el_GR.ISO-8859-7"}}, unicode},
      {"C", {{"LC_ALL", "C"}, {"LANG", "el_GR.ISO-8859-7"}}, unicode},
      {"POSIX", {{"LC_ALL", "POSIX"}}, unicode},
      {"none set", {}, unicode},
      {"not installed", {{"LC_ALL", "xx_XX.NOPE"}}, unicode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildOutcome outcome =
        runTopLevelInChild(runsAGreekSuite, {"prog"}, {}, withLocales(c.variables));
    EXPECT_EQ(outcome.status, 0);
    // Only the start is compared here, since the summary follows the items.
    EXPECT_EQ(outcome.out.substr(0, c.report.size()), c.report);
    EXPECT_THAT(outcome.out, HasSubstr("\n1 item, 0 failures\n"));
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_F(LocaleRunTest, StandardErrorIsInTheLocalesEncodingToo) {
  const ChildOutcome outcome = runTopLevelInChild(failsWithAGreekMessage, {"prog"}, {},
                                                  withLocales({{"LC_ALL", "el_GR.ISO-8859-7"}}));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "prog: \xEB is gone\n");
}

// The crash line comes from a signal handler, which cannot convert: what the locale's encoding
// has beyond ASCII is written as what it lacks is. The decided lines are converted already.
TEST_F(LocaleRunTest, ACrashUnderAnEightBitLocaleIsToldInAscii) {
  const ChildOutcome outcome = runTopLevelInChild(runsAGreekSuiteThatCrashes, {"prog"}, {},
                                                  withLocales({{"LC_ALL", "el_GR.ISO-8859-7"}}));
  EXPECT_FALSE(outcome.exited);
  EXPECT_EQ(outcome.signal, SIGABRT);
  // Equality also proves that neither the crashing item nor a summary was written. The λ here is
  // 0xEB, though the crash line below spells the same character as its code point.
  EXPECT_EQ(outcome.out, "\xEB-terms\n  maps <U+2192> to [passed]\n");
  EXPECT_THAT(outcome.err, StartsWith("prog: item <U+03BB>-terms/crashes ("));
  EXPECT_THAT(outcome.err, HasSubstr("EncodingTest.cpp:"));
  EXPECT_THAT(outcome.err, EndsWith(") crashed: SIGABRT\n"));
}

}  // namespace
}  // namespace bdd::coretest
