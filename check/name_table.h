// A set of names held by their hash, in a table of fixed size in static
// storage: the checker's memory of the targets it has seen and of the
// templates whose faults it has told. Two names of one hash count as one.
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
    if (count_ == 0) return;
    for (uint64_t& slot : hashes_) slot = 0;
    count_ = 0;
    full_ = false;
  }
  bool Contains(const PathStr& name) const {
    const uint64_t h = Hash(name);
    return hashes_[SlotOf(h)] == h;
  }
  // True when the name was not there yet; a table three quarters full takes
  // no more, and says so from then on.
  bool Add(const PathStr& name) {
    const uint64_t h = Hash(name);
    const uint32_t i = SlotOf(h);
    if (hashes_[i] == h) return false;
    if (count_ == kLimit) {
      full_ = true;
      return true;
    }
    hashes_[i] = h;
    ++count_;
    return true;
  }
  bool Full() const { return full_; }

 private:
  static constexpr uint32_t kLimit = kSlots / 4 * 3;
  static uint64_t Hash(const PathStr& name) { return FnvHash(name.text, name.len); }
  // The slot that holds the hash, or the free slot where it belongs.
  uint32_t SlotOf(uint64_t h) const {
    uint32_t i = static_cast<uint32_t>(h) & (kSlots - 1);
    while (hashes_[i] != 0 && hashes_[i] != h) i = (i + 1) & (kSlots - 1);
    return i;
  }
  uint64_t hashes_[kSlots];
  uint32_t count_ = 0;
  bool full_ = false;
};
