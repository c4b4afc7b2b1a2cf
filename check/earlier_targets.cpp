#include "check/earlier_targets.h"

namespace {

constexpr uint32_t kTargetSlots = 1u << 18;
constexpr uint32_t kTargetLimit = kTargetSlots / 4 * 3;
uint64_t TargetHashes[kTargetSlots];  // 0 marks a free slot
uint32_t TargetCount = 0;
bool TableFull = false;

uint64_t Hash(const PathStr& name) {
  uint64_t h = 14695981039346656037ull;
  for (int i = 0; i < name.len; ++i) h = (h ^ name.text[i]) * 1099511628211ull;
  h ^= name.len;
  return h == 0 ? 1 : h;
}

// The slot that holds the hash, or the free slot where it belongs.
uint32_t SlotOf(uint64_t h) {
  uint32_t i = static_cast<uint32_t>(h) & (kTargetSlots - 1);
  while (TargetHashes[i] != 0 && TargetHashes[i] != h) i = (i + 1) & (kTargetSlots - 1);
  return i;
}

}  // namespace

void ForgetTargets() {
  for (uint64_t& slot : TargetHashes) slot = 0;
  TargetCount = 0;
  TableFull = false;
}

void RememberTarget(const PathStr& name) {
  if (name.Empty()) return;
  const uint64_t h = Hash(name);
  const uint32_t i = SlotOf(h);
  if (TargetHashes[i] == h) return;
  if (TargetCount == kTargetLimit) {
    TableFull = true;
    return;
  }
  TargetHashes[i] = h;
  ++TargetCount;
}

bool EarlierTarget(const PathStr& name) {
  const uint64_t h = Hash(name);
  return TargetHashes[SlotOf(h)] == h;
}

bool TooManyTargets() { return TableFull; }
