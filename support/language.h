// The texts a user reads outside a run, the options' and the checker's, in
// the two languages the tool speaks there: its own Czech, and English. Each
// text holds both, so that neither can be left behind by a change.
#pragma once

#include "host/host.h"

struct UserText {
  const char* czech;
  const char* english;

  const char* In(HostLanguage language) const { return language == HostLanguage::kEnglish ? english : czech; }
};

// The empty piece of a text composed around names.
constexpr UserText kNoText = {"", ""};

// The user's language as the host names it; Czech where it names none.
inline HostLanguage UserLanguage(const HostTable& host) {
  return host.language != nullptr ? host.language() : HostLanguage::kCzech;
}
