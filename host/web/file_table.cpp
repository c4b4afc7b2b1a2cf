// The web host's file table, its index and its entries' bytes, all in the store.
#include "host/web/file_table.h"

#include <cstdint>

#include "host/fnv.h"
#include "host/host.h"

namespace {

// Keeps the entries and a hash index over their names, both in store blocks that are replaced as
// they grow. WebName enters a name into the index and leaves the old name's slot behind, so
// WebFindName checks the entry itself, and Reindex drops what is stale. An entry goes in two
// steps, WebUnuse and then WebFree, so that an open handle can keep its bytes in between.
// WebTakeEntry may move the table, so no reference to an entry may be kept across it.
constexpr int32_t kFirstEntries = 512;
// A power of two, and only ever doubled, since slots - 1 serves as the mask for a hash.
constexpr uint32_t kFirstIndexSlots = 1024;
constexpr uint32_t kFirstFileRoom = 4096;

uint64_t NameHash(const char* name, uint32_t n) {
  return FnvHash(reinterpret_cast<const uint8_t*>(name), static_cast<int>(n));
}

// Probes onward from the hash's slot, wrapping from the last to the first. It ends only at a zero
// slot, which WebName ensures by keeping the index at most half full.
void IndexEntry(WebFiles& files, int32_t i) {
  const uint32_t mask = files.slots - 1;
  uint32_t slot = static_cast<uint32_t>(files.entries[i].hash) & mask;
  while (files.index[slot] != 0) slot = (slot + 1) & mask;
  files.index[slot] = i + 1;
  ++files.filled;
}

// Lays the index anew for the used entries, with room for twice as many.
bool Reindex(WebFiles& files, WebStore& store) {
  uint32_t used = 0;
  for (int32_t i = 0; i < files.count; ++i) used += files.entries[i].used ? 1 : 0;
  // The entry being named is already used, so it is laid here under its old hash and added once
  // more by WebName; the + 1 is for that second slot. 255 used entries fit 1024 slots, 256 need
  // 2048.
  uint32_t slots = kFirstIndexSlots;
  while (slots < 4 * (used + 1)) slots *= 2;
  // When the size stays the same, the old block is cleared and filled again, which only sheds
  // stale slots.
  if (slots != files.slots) {
    uint32_t room = 0;
    uint8_t* taken = WebTakeBlock(store, slots * sizeof(int32_t), &room);
    if (taken == nullptr) return false;
    WebGive(store, reinterpret_cast<uint8_t*>(files.index), files.slots * sizeof(int32_t));
    files.index = reinterpret_cast<int32_t*>(taken);
    files.slots = slots;
  }
  __builtin_memset(files.index, 0, files.slots * sizeof(int32_t));
  files.filled = 0;
  for (int32_t i = 0; i < files.count; ++i)
    if (files.entries[i].used) IndexEntry(files, i);
  return true;
}

// A file grows into a block of the next class that holds it, at least
// kFirstFileRoom; the block it leaves is given back.
bool Grow(WebStore& store, WebEntry& e, uint64_t size) {
  if (size <= e.room) return true;
  uint32_t room = 0;
  uint8_t* moved = WebTakeBlock(store, size < kFirstFileRoom ? kFirstFileRoom : size, &room);
  if (moved == nullptr) return false;
  // The old bytes are copied before their block is given back. A file the page laid out has no
  // spare room, so adding 1 byte to 100 already moves it, into a block of at least 4096.
  if (e.size != 0) __builtin_memcpy(moved, e.bytes, e.size);
  WebGive(store, e.bytes, e.room);
  e.bytes = moved;
  e.room = room;
  return true;
}

}  // namespace

uint32_t WebNameLength(const char* name) {
  uint32_t n = 0;
  while (name[n] != 0) ++n;
  return n;
}

int32_t WebFindName(const WebFiles& files, const char* name, uint32_t n) {
  // Before the first name there is no index to read.
  if (files.slots == 0) return -1;
  const uint64_t h = NameHash(name, n);
  const uint32_t mask = files.slots - 1;
  for (uint32_t slot = static_cast<uint32_t>(h) & mask; files.index[slot] != 0; slot = (slot + 1) & mask) {
    const WebEntry& e = files.entries[files.index[slot] - 1];
    // A removed entry that a handle still holds keeps its name, so used must be tested too.
    if (e.used && e.hash == h && e.nameLength == n && __builtin_memcmp(e.name, name, n) == 0)
      return files.index[slot] - 1;
  }
  return -1;
}


bool WebFixed(const WebFiles& files, int32_t i) {
  return i >= 0 && (files.entries[i].folder || files.entries[i].readOnly);
}

int32_t WebTakeEntry(WebFiles& files, WebStore& store) {
  int32_t i = files.firstFree - 1;
  if (i >= 0) {
    // Read before the entry is cleared below, or the rest of the free list would be lost.
    files.firstFree = files.entries[i].nextFree;
  } else {
    if (files.count == files.room) {
      const int32_t room = files.room == 0 ? kFirstEntries : 2 * files.room;
      uint32_t bytes = 0;
      uint8_t* moved = WebTakeBlock(store, uint64_t{sizeof(WebEntry)} * static_cast<uint32_t>(room), &bytes);
      if (moved == nullptr) return -1;
      if (files.count != 0)
        __builtin_memcpy(moved, files.entries, static_cast<uint32_t>(files.count) * sizeof(WebEntry));
      WebGive(store, reinterpret_cast<uint8_t*>(files.entries), static_cast<uint32_t>(files.room) * sizeof(WebEntry));
      files.entries = reinterpret_cast<WebEntry*>(moved);
      files.room = room;
    }
    i = files.count++;
  }
  files.entries[i] = WebEntry{};
  files.entries[i].used = true;
  return i;
}

bool WebName(WebFiles& files, WebStore& store, int32_t i, const char* name, uint32_t n, uint32_t room) {
  // Comes before any change to the entry, so a failure leaves it whole. With 1024 slots, the name
  // that finds 512 filled sets off Reindex.
  if (2 * (files.filled + 1) > files.slots && !Reindex(files, store)) return false;
  WebEntry& e = files.entries[i];
  // The new name must not stand in the old name's room, which goes back here; WebNameCopy makes
  // its copy first for that reason.
  WebGive(store, reinterpret_cast<uint8_t*>(const_cast<char*>(e.name)), e.nameRoom);
  e.name = name;
  e.nameLength = n;
  e.nameRoom = room;
  e.hash = NameHash(name, n);
  IndexEntry(files, i);
  return true;
}

bool WebNameCopy(WebFiles& files, WebStore& store, int32_t i, const char* name, uint32_t n) {
  uint32_t room = 0;
  uint8_t* copy = WebTakeBlock(store, n, &room);
  if (copy == nullptr) return false;
  __builtin_memcpy(copy, name, n);
  if (WebName(files, store, i, reinterpret_cast<const char*>(copy), n, room)) return true;
  WebGive(store, copy, room);
  return false;
}

int32_t WebNewEntry(WebFiles& files, WebStore& store, const char* name, uint32_t n) {
  if (n == 0) return -1;
  const int32_t i = WebTakeEntry(files, store);
  if (i < 0) return -1;
  if (WebNameCopy(files, store, i, name, n)) return i;
  WebUnuse(files, i);
  WebFree(files, store, i);
  return -1;
}

// The bytes and the name stay for open handles, while WebFindName passes the entry over, so a new
// entry can take the same name.
void WebUnuse(WebFiles& files, int32_t i) {
  files.entries[i].used = false;
  files.entries[i].own = false;
}

void WebFree(WebFiles& files, WebStore& store, int32_t i) {
  WebEntry& e = files.entries[i];
  WebGive(store, e.bytes, e.room);
  WebGive(store, reinterpret_cast<uint8_t*>(const_cast<char*>(e.name)), e.nameRoom);
  e = WebEntry{};
  // The entry last freed is taken first: after freeing 4 and then 7, firstFree is 8 and entry 7's
  // nextFree is 5. Freeing an entry twice in a row would link it to itself.
  e.nextFree = files.firstFree;
  files.firstFree = i + 1;
}

uint16_t WebWriteAt(WebStore& store, WebEntry& e, uint32_t at, const void* buffer, uint32_t n, uint32_t* done) {
  *done = 0;
  // Summed in 64 bits: in 32 bits, 0xFFFFFFF0 + 0x20 would wrap to 16 and seem to fit.
  if (!Grow(store, e, uint64_t{at} + n)) return kHostFailed;
  // Room past the size may hold old bytes. With size 10 and 5 bytes written at 15, bytes 10 to 14
  // become zero and the size 20.
  if (at > e.size) __builtin_memset(e.bytes + e.size, 0, at - e.size);
  if (n != 0) __builtin_memcpy(e.bytes + at, buffer, n);
  if (at + n > e.size) e.size = at + n;
  *done = n;
  return 0;
}
