// A set of names held by their hash, in a table of fixed size in static
// storage: the checker's memory of the targets it has seen, of the templates
// whose faults it has told and of the copies it has read for markers, and
// the dependency file's of the sources that have their rule and of the names
// it has said it leaves out. A name is kept as a 32-bit print of its 64-bit
// hash in the slot the hash's top bits choose, which halves the table; two
// names of one slot and print count as one (by chance one pair in about
// 10^15 at a table's size).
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
    for (uint32_t& slot : prints_) slot = 0;
    count_ = 0;
    full_ = false;
  }
  bool Contains(const PathStr& name) const {
    const uint64_t h = Hash(name);
    return prints_[SlotOf(h)] == Print(h);
  }
  // True when the name was not there yet; a table seven eighths full takes
  // no more, and says so from then on.
  bool Add(const PathStr& name) {
    const uint64_t h = Hash(name);
    const uint32_t i = SlotOf(h);
    if (prints_[i] == Print(h)) return false;
    if (count_ == kLimit) {
      full_ = true;
      return true;
    }
    prints_[i] = Print(h);
    ++count_;
    return true;
  }
  bool Full() const { return full_; }

 private:
  static constexpr uint32_t kLimit = kSlots / 8 * 7;  // a table seven eighths full takes no more
  // The hash's bits mixed once more, as names that differ in one place (N000001.TXT, N000002.TXT) leave
  // most of FNV's top bits alike.
  static uint64_t Hash(const PathStr& name) {
    uint64_t h = FnvHash(name.text, name.len);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
  }
  static uint32_t Print(uint64_t h) { return static_cast<uint32_t>(h) | 1; }  // never 0, which marks a free slot
  // The slot that holds the print, or the free slot where it belongs.
  uint32_t SlotOf(uint64_t h) const {
    uint32_t i = static_cast<uint32_t>(h >> 32) & (kSlots - 1);
    while (prints_[i] != 0 && prints_[i] != Print(h)) i = (i + 1) & (kSlots - 1);
    return i;
  }
  uint32_t prints_[kSlots];
  uint32_t count_ = 0;
  bool full_ = false;
};
