#pragma once
// The character encoding that a run's report and messages go out in.
//
// The framework composes all its text in UTF-8. A stream whose reader expects another encoding
// gets it converted by the sink that writes it (FileDescriptorSink).

#include <string>

namespace bdd {

class TextEncoding {
 public:
  // The encoding of the locale that the environment names for character types: LC_ALL, else
  // LC_CTYPE, else LANG. Read once, without changing the process's locale; a locale that is
  // not installed counts as the C locale, as it would for setlocale.
  static TextEncoding ofEnvironment();
  // The encoding of the locale named `locale` ("C", "el_GR.ISO-8859-7"; "" for the
  // environment's), found the same way.
  static TextEncoding ofLocale(const char* locale);
  static TextEncoding utf8() { return TextEncoding("UTF-8"); }

  // The C library's name of the encoding: "UTF-8", "ISO-8859-7", "ANSI_X3.4-1968" (ASCII).
  const std::string& codeset() const { return codeset_; }
  // Whether the framework's UTF-8 goes out unchanged: under UTF-8 itself, and under ASCII (the
  // C and POSIX locales), which cannot show a character beyond ASCII in any form of its own and
  // whose readers today are nearly always UTF-8 terminals and files.
  bool passesUtf8Through() const;

 private:
  explicit TextEncoding(std::string codeset) : codeset_(std::move(codeset)) {}
  std::string codeset_;
};

}  // namespace bdd
