#include <langinfo.h>
#include <locale.h>

#include <bdd/TextEncoding.hpp>

namespace bdd {

TextEncoding TextEncoding::ofEnvironment() {
  return ofLocale("");
}

TextEncoding TextEncoding::ofLocale(const char* locale) {
  // A locale object of our own: the process's global locale (setlocale) stays the program's.
  const locale_t found = ::newlocale(LC_CTYPE_MASK, locale, static_cast<locale_t>(nullptr));
  if (found == static_cast<locale_t>(nullptr))
    return ofLocale("C");
  TextEncoding encoding(::nl_langinfo_l(CODESET, found));
  ::freelocale(found);
  return encoding;
}

bool TextEncoding::passesUtf8Through() const {
  return codeset_ == "UTF-8" || codeset_ == "ANSI_X3.4-1968";
}

}  // namespace bdd
