// A set of names held by their hash, in a table of fixed size in static
// storage: the checker's memory of the targets it has seen, of the templates
// whose faults it has told and of the copies it has read for markers, and
// the dependency file's of the sources that have their rule and of the names
// it has said it leaves out. A name's bytes go to the table's own store; its
// slot, starting from the one the hash's top bits choose, holds where they
// stand there and, above that, a tag of the hash's low bits. Where tags
// agree the names are compared byte for byte, so that two names are never
// taken for one.
#pragma once

#include <cstdint>

#include "host/fnv.h"
#include "support/text.h"

template <uint32_t kSlots>
class NameTable {
 public:
  // An empty table is left untouched, so that its pages are never made
  // resident for nothing.
  void Clear() {
    if (count_ == 0 && !full_) return;
    for (uint32_t& slot : slots_) slot = 0;
    count_ = 0;
    stored_ = 0;
    full_ = false;
  }
  bool Contains(const PathStr& name) const { return slots_[SlotOf(Hash(name), name)] != 0; }
  // True when the name was not there yet; a table seven eighths full, or
  // whose store cannot take the name, takes no more, and says so from then
  // on.
  bool Add(const PathStr& name) {
    const uint64_t h = Hash(name);
    const uint32_t i = SlotOf(h, name);
    if (slots_[i] != 0) return false;
    if (count_ == kLimit || kStoreSize - stored_ < 1u + name.len) {
      full_ = true;
      return true;
    }
    slots_[i] = Tag(h) | stored_;
    store_[stored_] = name.len;
    CopyFromTo(name.text, store_ + stored_ + 1, name.len);
    stored_ += 1u + name.len;
    ++count_;
    return true;
  }
  bool Full() const { return full_; }

 private:
  static constexpr uint32_t kLimit = kSlots / 8 * 7;  // a table seven eighths full takes no more
  // Each name takes its length and its bytes: a full table's names may be
  // 17 bytes long on average.
  static constexpr uint32_t kStoreSize = kSlots * 16;
  static constexpr int kPlaceBits = __builtin_ctz(kStoreSize);
  static constexpr uint32_t kPlaceMask = kStoreSize - 1;
  static_assert(kPlaceBits <= 24, "a tag keeps at least 8 bits of the hash");
  // The hash's bits mixed once more, as names that differ in one place (N000001.TXT, N000002.TXT) leave
  // most of FNV's top bits alike.
  static uint64_t Hash(const PathStr& name) {
    uint64_t h = FnvHash(name.text, name.len);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
  }
  // Never 0, so that no slot in use is 0, which marks a free one.
  static uint32_t Tag(uint64_t h) { return (static_cast<uint32_t>(h) | 1) << kPlaceBits; }
  bool Holds(uint32_t slot, const PathStr& name) const {
    const uint8_t* stored = store_ + (slot & kPlaceMask);
    if (stored[0] != name.len) return false;
    for (int i = 0; i < name.len; ++i)
      if (stored[1 + i] != name.text[i]) return false;
    return true;
  }
  // The slot that holds the name, or the free slot where it belongs; a name
  // of the same tag is passed like any other.
  uint32_t SlotOf(uint64_t h, const PathStr& name) const {
    uint32_t i = static_cast<uint32_t>(h >> 32) & (kSlots - 1);
    while (slots_[i] != 0 && ((slots_[i] & ~kPlaceMask) != Tag(h) || !Holds(slots_[i], name)))
      i = (i + 1) & (kSlots - 1);
    return i;
  }
  uint32_t slots_[kSlots];
  uint8_t store_[kStoreSize];
  uint32_t stored_ = 0;  // bytes of the store taken
  uint32_t count_ = 0;
  bool full_ = false;
};
