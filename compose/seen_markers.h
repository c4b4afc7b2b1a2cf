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
