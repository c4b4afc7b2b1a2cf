// The web host's calls for the page, over the host's state.
#include "host/web/exports.h"

#include <cstdint>

#include "host/web/file_table.h"
#include "host/web/state.h"
#include "host/web/store.h"

namespace {

// Lets the page fill WebState's file table before a run and read it back afterwards. The page gets
// space from pelmoran_room, writes the name and right behind it the file's bytes, and calls
// pelmoran_put, which makes an entry over those bytes without copying them. Nothing else may take
// from the store between the two calls. The readers go through EntryAt, whose number must lie from
// 0 to pelmoran_entries() - 1.
const WebEntry& EntryAt(int i) { return WebState.files.entries[i]; }

}  // namespace

extern "C" {

__attribute__((export_name("pelmoran_reset"))) void pelmoran_reset() { WebState = WebHostState{}; }

__attribute__((export_name("pelmoran_room"))) uint8_t* pelmoran_room(uint32_t n) {
  return WebReserve(WebState.store, n) ? WebStoreTop(WebState.store) : nullptr;
}

__attribute__((export_name("pelmoran_put"))) int pelmoran_put(uint32_t nameLength, uint32_t size, int folder,
                                                              int readOnly) {
  // Asks for the same room again: nothing was taken since the page wrote there, so the name starts
  // at this address.
  uint8_t* at = pelmoran_room(nameLength + size);
  if (at == nullptr) return kPutNoRoom;
  const char* name = reinterpret_cast<const char*>(at);
  if (nameLength == 0) return kPutBadName;
  // The run's look-ups measure a name with WebNameLength, which stops at a zero, so a longer name
  // with one inside could not be found.
  for (uint32_t k = 0; k < nameLength; ++k)
    if (name[k] == 0) return kPutBadName;
  WebFiles& files = WebState.files;
  if (WebFindName(files, name, nameLength) >= 0) return kPutNameTaken;
  // Claimed only after the name has passed, and before the table or the index takes blocks from
  // the same store.
  WebTake(WebState.store, nameLength + size);
  const int32_t i = WebTakeEntry(files, WebState.store);
  if (i < 0) return kPutNoRoom;
  if (!WebName(files, WebState.store, i, name, nameLength, nameLength)) {
    WebUnuse(files, i);
    WebFree(files, WebState.store, i);
    return kPutNoRoom;
  }
  WebEntry& e = files.entries[i];
  e.folder = folder != 0;
  e.readOnly = readOnly != 0;
  // With a name of 5 bytes and a size of 20, the file's bytes are at + 5 to at + 24.
  e.bytes = at + nameLength;
  e.size = size;
  e.room = size;
  return kPut;
}

__attribute__((export_name("pelmoran_starved"))) int pelmoran_starved() { return WebState.store.starved ? 1 : 0; }

__attribute__((export_name("pelmoran_entries"))) int pelmoran_entries() { return WebState.files.count; }
__attribute__((export_name("pelmoran_used"))) int pelmoran_used(int i) { return EntryAt(i).used ? 1 : 0; }
__attribute__((export_name("pelmoran_folder"))) int pelmoran_folder(int i) { return EntryAt(i).folder ? 1 : 0; }
__attribute__((export_name("pelmoran_read_only"))) int pelmoran_read_only(int i) { return EntryAt(i).readOnly; }
__attribute__((export_name("pelmoran_name"))) const char* pelmoran_name(int i) { return EntryAt(i).name; }
__attribute__((export_name("pelmoran_name_length"))) int pelmoran_name_length(int i) {
  return static_cast<int>(EntryAt(i).nameLength);
}
__attribute__((export_name("pelmoran_bytes"))) const uint8_t* pelmoran_bytes(int i) { return EntryAt(i).bytes; }
__attribute__((export_name("pelmoran_size"))) uint32_t pelmoran_size(int i) { return EntryAt(i).size; }
__attribute__((export_name("pelmoran_console"))) const uint8_t* pelmoran_console() { return WebState.console.bytes; }
__attribute__((export_name("pelmoran_console_size"))) uint32_t pelmoran_console_size() { return WebState.console.size; }
}
