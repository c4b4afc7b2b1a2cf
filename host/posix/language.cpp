#include "host/posix/language.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The language as gettext finds it: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty names the locale. cs, cs_CZ.UTF-8 and
// cs@euro are Czech, and so is no other name (csb_PL is Kashubian). None, C
// and POSIX (also with a codeset, as C.UTF-8), the settings of containers
// and build machines, ask for no language, and get English, as every other.
bool LanguageIs(const char* locale, size_t length, const char* language) {
  return strlen(language) == length && strncmp(locale, language, length) == 0;
}

}  // namespace

HostLanguage PosixLanguage() {
  constexpr const char* kSettings[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  const char* locale = nullptr;
  for (const char* name : kSettings) {
    locale = getenv(name);
    if (locale != nullptr && *locale != 0) break;
  }
  if (locale == nullptr || *locale == 0) return HostLanguage::kEnglish;
  return LanguageIs(locale, strcspn(locale, "_.@"), "cs") ? HostLanguage::kCzech : HostLanguage::kEnglish;
}
