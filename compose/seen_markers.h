// The markers an expansion has met and what each gave, so that the same
// bytes met again are not parsed again. Each expansion starts with none.
#pragma once

#include <cstdint>

#include "script/parser.h"

// A template repeats its markers many times. A whole marker that gives a
// single append step (a value) or a single run (a part without a percent
// sign) is remembered with what it gave, and the same bytes met again in this
// expansion give the same result without being parsed again. A table of 64
// homes keeps them, each found by a hash of its first four bytes: the
// opening and the first two bytes of its name. Markers whose beginnings land
// on one home (names that begin alike, or others the hash puts there) share
// the four slots from that home on; a fifth takes the place of one of them
// in turn, and is parsed anew when it is met again.
constexpr int kKeptHomes = 64;
constexpr int kKeptProbes = 4;  // the slots a marker may stand in, from its own on
constexpr int kKeptMarkers = kKeptHomes + kKeptProbes - 1;
constexpr int kSeenLength = 48;
constexpr int kShortestMarker = 4;  // "(%%)"

constexpr uint8_t kNoSlot = 0xFF;

// What a marker gives is its value (one append step), or its chosen part
// (a run of bytes in text), or nothing.
struct SeenMarker {
  uint8_t len = 0;  // 0 for a free slot
  uint8_t text[kSeenLength];
  uint8_t headShift = 0;          // shifts the bytes of a word past its end out of the word
  bool isValue = false;
  uint8_t givesLen = 0;           // the bytes it gives
  uint8_t readable = 0;           // the bytes that may be read from gives on, a word at a time
  uint8_t next = kNoSlot;         // the slot of the marker that came next the last time
  uint64_t head = 0;              // its first eight bytes, as they stand in memory, zero past its end
  const uint8_t* gives = nullptr;
};

struct SeenMarkers {
  SeenMarker kept[kKeptMarkers];
  int nextEvicted = 0;  // which of a full run of kept slots gives way
};

// An expansion begins with no marker seen.
void ForgetSeenMarkers(SeenMarkers& seen);

// Remembers the len bytes of a whole value marker, which gave the value (none
// when the item has no value of its name). A marker too long for a slot is not kept.
void RememberValueMarker(SeenMarkers& seen, const uint8_t* marker, int len, const ParamValue* value);

// Remembers the len bytes of a whole conditional marker, whose chosen part,
// without a pair in it, is the partLen bytes from partStart on.
void RememberPartMarker(SeenMarkers& seen, const uint8_t* marker, int len, int partStart, int partLen);

// Eight bytes as one word, four as a key, in the order they stand in memory.
inline uint64_t MarkerWord(const uint8_t* bytes) {
  uint64_t w;
  __builtin_memcpy(&w, bytes, sizeof w);
  return w;
}

inline uint32_t MarkerKey(const uint8_t* bytes) {
  uint32_t k;
  __builtin_memcpy(&k, bytes, sizeof k);
  return k;
}

// The slot a marker's search in the kept table begins at.
inline int MarkerHome(uint32_t key) { return static_cast<int>((key * 2654435761u) >> 26); }

// Past its first eight bytes, a longer marker is compared a word at a time,
// the last word ending where it ends.
inline bool SeenRestMatches(const SeenMarker& seen, const uint8_t* b) {
  for (int i = 8; i + 8 < seen.len; i += 8)
    if (MarkerWord(b + i) != MarkerWord(seen.text + i)) return false;
  return seen.len <= 8 || MarkerWord(b + seen.len - 8) == MarkerWord(seen.text + seen.len - 8);
}

// The first eight bytes are compared as one word, which turns most slots
// away at once; the bytes of the word past a shorter marker are shifted out.
inline bool SeenMatches(const SeenMarker& seen, const uint8_t* b, int count, uint64_t head) {
  return seen.len != 0 && seen.len <= count && ((head ^ seen.head) << seen.headShift) == 0 && SeenRestMatches(seen, b);
}

// The seen marker that the count bytes at b begin with, whole, looked for
// first in the slot given, if any. Only where eight bytes are left is one
// looked for; nearer the end, the marker is parsed.
inline __attribute__((always_inline)) SeenMarker* FindSeen(SeenMarkers& seen, const uint8_t* b, int count,
                                                           SeenMarker* first = nullptr) {
  if (count < 8) return nullptr;
  const uint64_t head = MarkerWord(b);
  if (first != nullptr && SeenMatches(*first, b, count, head)) return first;
  const int home = MarkerHome(MarkerKey(b));
  for (int p = 0; p < kKeptProbes; ++p) {
    SeenMarker& kept = seen.kept[home + p];
    if (SeenMatches(kept, b, count, head)) return &kept;
  }
  return nullptr;
}
