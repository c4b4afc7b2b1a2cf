// The FNV-1a hash of a name, written once for the hosts and the system's
// tables that look names up by their hash. Freestanding: it needs nothing of
// a platform. Never 0, which the tables keep for a free slot.
#pragma once

#include <cstdint>

#include "host/letter_case.h"

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// upper: letters a to z count as A to Z, for names that do not tell case.
inline uint64_t FnvHash(const uint8_t* bytes, int n, bool upper = false) {
  uint64_t h = kFnvOffset;
  for (int i = 0; i < n; ++i) {
    const uint8_t c = upper ? FoldCase(bytes[i]) : bytes[i];
    h = (h ^ c) * kFnvPrime;
  }
  return h == 0 ? 1 : h;
}
