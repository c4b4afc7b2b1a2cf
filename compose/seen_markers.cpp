#include "compose/seen_markers.h"

#include "support/text.h"

namespace {

// The slot a new marker takes: a free one of the slots from its home on, or
// else each of them in turn.
SeenMarker& SlotFor(SeenMarkers& seen, const uint8_t* marker) {
  const int home = MarkerHome(MarkerKey(marker));
  for (int p = 0; p < kKeptProbes; ++p)
    if (seen.kept[home + p].len == 0) return seen.kept[home + p];
  SeenMarker& evicted = seen.kept[home + seen.nextEvicted];
  seen.nextEvicted = (seen.nextEvicted + 1) % kKeptProbes;
  return evicted;
}

// Keeps the marker's bytes and its first word; what it gives is set by the caller.
SeenMarker* Store(SeenMarkers& seen, const uint8_t* marker, int len) {
  if (len > kSeenLength || len < kShortestMarker) return nullptr;
  SeenMarker& kept = SlotFor(seen, marker);
  CopyFromTo(marker, kept.text, static_cast<uint16_t>(len));
  kept.len = static_cast<uint8_t>(len);
  uint8_t head[8] = {};
  for (int i = 0; i < 8 && i < len; ++i) head[i] = marker[i];
  kept.head = MarkerWord(head);
  kept.headShift = static_cast<uint8_t>(len < 8 ? 64 - 8 * len : 0);
  kept.next = kNoSlot;
  return &kept;
}

}  // namespace

void ForgetSeenMarkers(SeenMarkers& seen) {
  for (SeenMarker& marker : seen.kept) marker.len = 0;
  seen.nextEvicted = 0;
}

void RememberValueMarker(SeenMarkers& seen, const uint8_t* marker, int len, const ParamValue* value) {
  SeenMarker* kept = Store(seen, marker, len);
  if (kept == nullptr) return;
  kept->isValue = true;
  // A value marker with no value gives nothing, and copies no byte.
  kept->gives = value == nullptr ? kept->text : value->text;
  kept->givesLen = value == nullptr ? 0 : value->len;
  kept->readable = value == nullptr ? kSeenLength : ParamValue::kCapacity;
}

void RememberPartMarker(SeenMarkers& seen, const uint8_t* marker, int len, int partStart, int partLen) {
  SeenMarker* kept = Store(seen, marker, len);
  if (kept == nullptr) return;
  kept->isValue = false;
  kept->gives = kept->text + partStart;
  kept->givesLen = static_cast<uint8_t>(partLen);
  kept->readable = static_cast<uint8_t>(kSeenLength - partStart);
}
