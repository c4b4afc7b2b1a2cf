// The one letter-case fold of the hosts: names that do not tell case, and
// the twins that differ in case alone, count a to z as A to Z and leave
// every other byte as it is, whatever the user's code page. Freestanding.
#pragma once

#include <cstdint>

constexpr uint8_t FoldCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c; }

// Whether a and b differ in letter case alone, or not at all.
constexpr bool SameFolded(char a, char b) {
  return FoldCase(static_cast<uint8_t>(a)) == FoldCase(static_cast<uint8_t>(b));
}
