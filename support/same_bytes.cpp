// The compare of an output with the target it would replace, for
// --keep-unchanged: the host opens the target as its rename would find it,
// and both are read here, through the host's read.
#include "host/host.h"
#include "support/byte_file.h"

namespace {

// n bytes, fewer only at the file's end; false when a read fails.
bool ReadWhole(const HostTable& host, HostHandle handle, uint8_t* block, uint16_t n, uint16_t* got) {
  *got = 0;
  while (*got < n) {
    uint16_t part = 0;
    if (host.read(handle, block + *got, static_cast<uint16_t>(n - *got), &part) != 0) return false;
    if (part == 0) break;
    *got = static_cast<uint16_t>(*got + part);
  }
  return true;
}

// Two files of one size, each read from its start in blocks of half the room.
bool SameContents(const HostTable& host, HostHandle a, HostHandle b, uint64_t size, uint8_t* room, uint32_t roomSize) {
  constexpr uint32_t kLargestRead = 32 * 1024;
  const uint16_t block = static_cast<uint16_t>(roomSize / 2 < kLargestRead ? roomSize / 2 : kLargestRead);
  for (uint64_t at = 0; at < size; at += block) {
    const uint16_t n = static_cast<uint16_t>(size - at < block ? size - at : block);
    uint16_t gotA = 0, gotB = 0;
    if (!ReadWhole(host, a, room, n, &gotA) || !ReadWhole(host, b, room + block, n, &gotB) || gotA != n || gotB != n)
      return false;
    for (uint16_t i = 0; i < n; ++i)
      if (room[i] != room[block + i]) return false;
  }
  return true;
}

}  // namespace

bool ByteSameAs(const HostTable& host, const ByteFile& f, const char* name, uint8_t* own, uint32_t ownSize) {
  uint8_t* room = GatherArea(host) != nullptr ? GatherArea(host) : own;
  const uint32_t roomSize = GatherArea(host) != nullptr ? GatherSize(host) : ownSize;
  HostHandle target = 0;
  if (!f.open || host.openCompared == nullptr || host.openCompared(f.handle, name, &target) != 0) return false;
  uint64_t size = 0, targetSize = 0;
  bool sized = false, targetSized = false;
  const bool same = host.size(f.handle, &size, &sized) == 0 && host.size(target, &targetSize, &targetSized) == 0 &&
                    sized && targetSized && size == targetSize && SameContents(host, f.handle, target, size, room, roomSize);
  host.close(target);
  return same;
}
