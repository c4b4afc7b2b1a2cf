// The web host: the system in WebAssembly, over a tree of files that lives in
// the module's memory. The page (or a test under node) lays the files out,
// runs a command line, and reads every file back with the console's bytes.
// Nothing leaves the module: there is no disk, no clock, no other user, and
// standard input is empty.
#include "host/web/host.h"

#include <cstddef>
#include <cstdint>

#include "host/fnv.h"
#include "host/host.h"

namespace {

constexpr int kMaxHandles = 32;
constexpr HostHandle kStandardInput = 0;
constexpr HostHandle kStandardOutput = 1;
constexpr HostHandle kFirstHandle = 3;

// A file or a folder. Its name and a file's bytes stand in the store; a file
// that grows past its room moves to the store's top.
struct Entry {
  bool used = false;
  bool folder = false;
  bool readOnly = false;
  bool own = false;  // made by createOwn, and not yet replaced or removed
  uint32_t nameLength = 0;
  const char* name = nullptr;  // not zero-terminated
  uint64_t hash = 0;
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint32_t room = 0;
  int32_t nextFree = -1;  // the next entry free to be taken again
};

struct Handle {
  int entry = -1;  // -1 for a free handle
  uint32_t pos = 0;
};

Handle Handles[kMaxHandles];
uint8_t ReadArea[32 * 1024];
uint8_t GatherArea[64 * 1024];
char CommandWords[1024];
uint16_t CommandLength = 0;
bool CommandCut = false;  // the page gave more words than CommandWords holds
bool LongNames = false;
bool English = false;

// The store: the memory above the module's own data, grown a page at a time.
// Bytes the page hands in are put at its top and stay where they are.
extern "C" uint8_t __heap_base[];
constexpr uint32_t kPage = 65536;
uint8_t* StoreTop = nullptr;

// The memory could not grow for a run's file: the page says so.
bool Starved = false;

uint8_t* Base() { return __heap_base; }

bool Reserve(uint32_t n) {
  if (StoreTop == nullptr) StoreTop = Base();
  const uintptr_t end = reinterpret_cast<uintptr_t>(StoreTop) + n;
  const uintptr_t have = __builtin_wasm_memory_size(0) * kPage;
  if (end <= have) return true;
  const uintptr_t pages = (end - have + kPage - 1) / kPage;
  return __builtin_wasm_memory_grow(0, pages) != static_cast<size_t>(-1);
}

uint8_t* Take(uint32_t n) {
  if (!Reserve(n)) {
    Starved = true;
    return nullptr;
  }
  uint8_t* taken = StoreTop;
  StoreTop += n;
  return taken;
}

// The console's bytes, in the store's first block, which grows as a file does.
Entry Console;

// The file table, in the store: as many entries as the memory holds, the
// table moving to the store's top, twice as large, when it is full. An
// entry removed is taken again once no handle holds it.
Entry* Entries = nullptr;
int32_t EntryCount = 0;  // entries ever made, used or free
int32_t EntryRoom = 0;
int32_t FirstFree = -1;

// The entries by their names' hash: each slot holds an entry's number plus
// one, or 0. A slot outlives its entry's name (a rename, a removal), so a
// look-up compares the name itself; the index is laid anew when half full.
int32_t* Index = nullptr;
uint32_t IndexSlots = 0;
uint32_t IndexFilled = 0;
constexpr uint32_t kFirstIndexSlots = 1024;

bool SameName(const Entry& e, const char* name) {
  uint32_t i = 0;
  for (; i < e.nameLength; ++i)
    if (name[i] != e.name[i]) return false;
  return name[i] == 0;
}

uint32_t NameLength(const char* name) {
  uint32_t n = 0;
  while (name[n] != 0) ++n;
  return n;
}

uint64_t NameHash(const char* name, uint32_t n) {
  return FnvHash(reinterpret_cast<const uint8_t*>(name), static_cast<int>(n));
}

void IndexEntry(int32_t i) {
  const uint32_t mask = IndexSlots - 1;
  uint32_t slot = static_cast<uint32_t>(Entries[i].hash) & mask;
  while (Index[slot] != 0) slot = (slot + 1) & mask;
  Index[slot] = i + 1;
  ++IndexFilled;
}

// Lays the index anew for the used entries, with room for twice as many.
bool Reindex() {
  uint32_t used = 0;
  for (int32_t i = 0; i < EntryCount; ++i) used += Entries[i].used ? 1 : 0;
  uint32_t slots = kFirstIndexSlots;
  while (slots < 4 * (used + 1)) slots *= 2;
  if (slots != IndexSlots) {
    uint8_t* taken = Take(slots * sizeof(int32_t));
    if (taken == nullptr) return false;
    Index = reinterpret_cast<int32_t*>(taken);
    IndexSlots = slots;
  }
  __builtin_memset(Index, 0, IndexSlots * sizeof(int32_t));
  IndexFilled = 0;
  for (int32_t i = 0; i < EntryCount; ++i)
    if (Entries[i].used) IndexEntry(i);
  return true;
}

// The used entry of the name of n bytes, or -1.
int FindName(const char* name, uint32_t n) {
  if (IndexSlots == 0) return -1;
  const uint64_t h = NameHash(name, n);
  const uint32_t mask = IndexSlots - 1;
  for (uint32_t slot = static_cast<uint32_t>(h) & mask; Index[slot] != 0; slot = (slot + 1) & mask) {
    const Entry& e = Entries[Index[slot] - 1];
    if (e.used && e.hash == h && e.nameLength == n && __builtin_memcmp(e.name, name, n) == 0) return Index[slot] - 1;
  }
  return -1;
}

int Find(const char* name) { return FindName(name, NameLength(name)); }

// The folder part of a name: all before its last slash, or none.
int FolderLength(const char* name) {
  int last = -1;
  for (int i = 0; name[i] != 0; ++i)
    if (name[i] == '/') last = i;
  return last;
}

// Whether the folder a name stands in is there: the current one always.
bool FolderThere(const char* name) {
  const int n = FolderLength(name);
  if (n <= 0) return n < 0;
  const uint64_t h = NameHash(name, static_cast<uint32_t>(n));
  const uint32_t mask = IndexSlots - 1;
  for (uint32_t slot = static_cast<uint32_t>(h) & mask; IndexSlots != 0 && Index[slot] != 0;
       slot = (slot + 1) & mask) {
    const Entry& e = Entries[Index[slot] - 1];
    if (!e.used || !e.folder || e.hash != h || e.nameLength != static_cast<uint32_t>(n)) continue;
    bool same = true;
    for (int k = 0; k < n && same; ++k) same = e.name[k] == name[k];
    if (same) return true;
  }
  return false;
}

// The code for a name under which nothing stands.
uint16_t Missing(const char* name) { return FolderThere(name) ? kHostFileNotFound : kHostPathNotFound; }

// What no run replaces or deletes: a folder, a read-only file. -1 is no entry.
bool Fixed(int i) { return i >= 0 && (Entries[i].folder || Entries[i].readOnly); }

// Entry i goes under the name, n bytes that stand in the store for good;
// false, with the entry as it was, when the index cannot grow.
bool Name(int32_t i, const char* name, uint32_t n) {
  if (2 * (IndexFilled + 1) > IndexSlots && !Reindex()) return false;
  Entries[i].name = name;
  Entries[i].nameLength = n;
  Entries[i].hash = NameHash(name, n);
  IndexEntry(i);
  return true;
}

// Entry i takes a copy of the name, of n bytes.
bool SetName(int32_t i, const char* name, uint32_t n) {
  uint8_t* copy = Take(n);
  if (copy == nullptr) return false;
  __builtin_memcpy(copy, name, n);
  return Name(i, reinterpret_cast<const char*>(copy), n);
}

// A file removed while it is open lives on for its handles, as on POSIX: its
// entry is not taken again until they are closed.
bool Opened(int entry) {
  for (const Handle& h : Handles)
    if (h.entry == entry) return true;
  return false;
}

void Free(int32_t i) {
  Entries[i].nextFree = FirstFree;
  FirstFree = i;
}

// A used entry without a name: a free one, or a new one, the table moving
// to the store's top when it is full. -1 when the memory cannot grow.
int32_t TakeEntry() {
  int32_t i = FirstFree;
  if (i >= 0) {
    FirstFree = Entries[i].nextFree;
  } else {
    if (EntryCount == EntryRoom) {
      const int32_t room = EntryRoom == 0 ? 512 : 2 * EntryRoom;
      uint8_t* moved = Take(static_cast<uint32_t>(room) * sizeof(Entry));
      if (moved == nullptr) return -1;
      if (EntryCount != 0) __builtin_memcpy(moved, Entries, static_cast<uint32_t>(EntryCount) * sizeof(Entry));
      Entries = reinterpret_cast<Entry*>(moved);
      EntryRoom = room;
    }
    i = EntryCount++;
  }
  Entries[i] = Entry{};
  Entries[i].used = true;
  return i;
}

void Remove(int32_t i) {
  Entries[i].used = false;
  Entries[i].own = false;
  if (!Opened(i)) Free(i);
}

int32_t NewEntry(const char* name) {
  const uint32_t n = NameLength(name);
  if (n == 0) return -1;
  const int32_t i = TakeEntry();
  if (i < 0) return -1;
  if (SetName(i, name, n)) return i;
  Remove(i);
  return -1;
}

bool Grow(Entry& e, uint32_t size) {
  if (size <= e.room) return true;
  uint32_t room = e.room < 4096 ? 4096 : e.room;
  while (room < size) room *= 2;
  uint8_t* moved = Take(room);
  if (moved == nullptr) return false;
  if (e.size != 0) __builtin_memcpy(moved, e.bytes, e.size);
  e.bytes = moved;
  e.room = room;
  return true;
}

HostHandle Attach(int entry) {
  for (int i = 0; i < kMaxHandles; ++i) {
    if (Handles[i].entry >= 0) continue;
    Handles[i] = {entry, 0};
    return static_cast<HostHandle>(i + kFirstHandle);
  }
  return -1;
}

Handle* Open(HostHandle h) {
  const int i = h - kFirstHandle;
  if (i < 0 || i >= kMaxHandles || Handles[i].entry < 0) return nullptr;
  return &Handles[i];
}

uint16_t OpenFile(const char* name, HostHandle* handle, uint64_t* size, bool* hasSize) {
  const int i = Find(name);
  if (i < 0) return Missing(name);
  if (Entries[i].folder) return kHostAccessDenied;
  const HostHandle h = Attach(i);
  if (h < 0) return kHostTooManyFiles;
  *handle = h;
  if (size != nullptr) *size = Entries[i].size;
  if (hasSize != nullptr) *hasSize = true;
  return 0;
}

uint16_t OpenSource(const char* name, HostHandle* handle, uint64_t* size, bool* hasSize) {
  const int i = Find(name);
  if (i >= 0 && Entries[i].readOnly) return kHostAccessDenied;
  return OpenFile(name, handle, size, hasSize);
}

uint16_t OpenRead(const char* name, HostHandle* handle) { return OpenFile(name, handle, nullptr, nullptr); }

// A file made anew, or emptied, under the name.
uint16_t MakeEmpty(const char* name, bool own, HostHandle* handle) {
  if (!FolderThere(name)) return kHostPathNotFound;
  int i = Find(name);
  if (Fixed(i)) return kHostAccessDenied;
  if (i < 0 && (i = NewEntry(name)) < 0) return kHostFailed;  // the memory is full
  const HostHandle h = Attach(i);
  if (h < 0) return kHostTooManyFiles;
  Entries[i].size = 0;
  Entries[i].own = own;
  *handle = h;
  return 0;
}

uint16_t Create(const char* name, bool, HostHandle* handle) { return MakeEmpty(name, false, handle); }

uint16_t CreateOwn(const char* name, bool, HostHandle* handle) { return MakeEmpty(name, true, handle); }

uint16_t Read(HostHandle h, void* buffer, uint16_t n, uint16_t* got) {
  *got = 0;
  if (h == kStandardInput) return 0;
  Handle* handle = Open(h);
  if (handle == nullptr) return kHostBadHandle;
  const Entry& e = Entries[handle->entry];
  uint32_t take = handle->pos < e.size ? e.size - handle->pos : 0;
  if (take > n) take = n;
  if (take != 0) __builtin_memcpy(buffer, e.bytes + handle->pos, take);
  handle->pos += take;
  *got = static_cast<uint16_t>(take);
  return 0;
}

uint16_t Append(Entry& e, uint32_t at, const void* buffer, uint32_t n, uint32_t* done) {
  *done = 0;
  if (!Grow(e, at + n)) return kHostFailed;
  if (at > e.size) __builtin_memset(e.bytes + e.size, 0, at - e.size);
  if (n != 0) __builtin_memcpy(e.bytes + at, buffer, n);
  if (at + n > e.size) e.size = at + n;
  *done = n;
  return 0;
}

uint16_t WriteGathered(HostHandle h, const void* buffer, uint32_t n, uint32_t* done) {
  if (h == kStandardOutput) return Append(Console, Console.size, buffer, n, done);
  Handle* handle = Open(h);
  if (handle == nullptr) return kHostBadHandle;
  const uint16_t code = Append(Entries[handle->entry], handle->pos, buffer, n, done);
  handle->pos += *done;
  return code;
}

uint16_t Write(HostHandle h, const void* buffer, uint16_t n, uint16_t* done) {
  uint32_t written = 0;
  const uint16_t code = WriteGathered(h, buffer, n, &written);
  *done = static_cast<uint16_t>(written);
  return code;
}

uint16_t Close(HostHandle h) {
  if (h == kStandardInput || h == kStandardOutput) return 0;
  Handle* handle = Open(h);
  if (handle == nullptr) return kHostBadHandle;
  const int entry = handle->entry;
  handle->entry = -1;
  if (!Entries[entry].used && !Opened(entry)) Free(entry);
  return 0;
}

uint16_t RemoveOwn(const char* name) {
  const int i = Find(name);
  if (i < 0) return Missing(name);
  if (!Entries[i].own) return kHostAccessDenied;
  Remove(i);
  return 0;
}

uint16_t Size(HostHandle h, uint64_t* size, bool* hasSize) {
  *size = 0;
  *hasSize = false;  // standard input is empty, as the null device is
  Handle* handle = Open(h);
  if (handle == nullptr) return h == kStandardInput ? 0 : kHostBadHandle;
  *size = Entries[handle->entry].size;
  *hasSize = true;
  return 0;
}

uint16_t LookUp(const char* name, HostEntry* entry) {
  const int i = Find(name);
  if (i < 0) return Missing(name);
  const Entry& e = Entries[i];
  *entry = e.folder ? HostEntry::kDirectory : e.readOnly ? HostEntry::kReadOnlyFile : HostEntry::kFile;
  return 0;
}

uint16_t OwnBlocked(const char* name, bool* blocked) {
  const int i = Find(name);
  *blocked = Fixed(i);
  return 0;
}

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Another entry of the name's folder whose name differs in letter case alone.
uint16_t OtherCase(const char* name, char* result, uint16_t capacity) {
  const uint32_t n = NameLength(name);
  for (int32_t i = 0; i < EntryCount; ++i) {
    const Entry& e = Entries[i];
    if (!e.used || e.nameLength != n || SameName(e, name)) continue;
    bool alike = true;
    for (uint32_t k = 0; k < n && alike; ++k)
      alike = Upper(static_cast<uint8_t>(e.name[k])) == Upper(static_cast<uint8_t>(name[k])) &&
              ((e.name[k] == '/') == (name[k] == '/'));
    if (!alike || n + 1 > capacity) continue;
    __builtin_memcpy(result, e.name, n);
    result[n] = 0;
    return 0;
  }
  return kHostFileNotFound;
}

uint16_t CommandTail(const char** text, uint32_t* length, bool* cut) {
  *text = CommandWords;
  *length = CommandLength;
  *cut = CommandCut;
  return 0;
}

uint16_t CurrentDir(char* buffer, uint16_t capacity, uint16_t* length) {
  constexpr char kRoot[] = "C:\\";
  const uint16_t n = capacity < 3 ? capacity : 3;
  __builtin_memcpy(buffer, kRoot, n);
  *length = n;
  return 0;
}

uint16_t HoldDirectory(bool) { return 0; }
uint16_t ReleaseDirectory() { return 0; }

uint16_t VolumeInfo(const char*, char* fsName, uint16_t fsNameSize, uint16_t* flags, uint16_t* maxNameLength,
                    uint16_t* maxPathLength) {
  *flags = kVolumeCaseSensitive | kVolumeCasePreserved | kVolumeLongNames;
  *maxNameLength = 255;
  *maxPathLength = 1024;
  if (!LongNames) return kLfnMissing;
  constexpr char kName[] = "memory";
  if (fsName != nullptr && fsNameSize >= sizeof kName) __builtin_memcpy(fsName, kName, sizeof kName);
  return 0;
}

uint16_t ShortName(const char* longName, char* result, uint16_t capacity) {
  if (!LongNames) return kLfnMissing;
  const int n = NameLength(longName);
  if (n == 0 || Find(longName) < 0) return kHostFileNotFound;
  if (n + 1 > capacity) return kHostPathNotFound;
  __builtin_memcpy(result, longName, static_cast<size_t>(n) + 1);
  return 0;
}

uint16_t Delete(const char* name) {
  if (!LongNames) return kLfnMissing;
  const int i = Find(name);
  if (i < 0) return Missing(name);
  if (Fixed(i)) return kHostAccessDenied;
  Remove(i);
  return 0;
}

// The entry moves to the name, over nothing or a file that may be replaced,
// which goes.
uint16_t MoveEntry(int from, const char* newName) {
  if (!FolderThere(newName)) return kHostPathNotFound;
  const int to = Find(newName);
  if (to == from) return 0;
  if (Fixed(to)) return kHostAccessDenied;
  if (to >= 0) Remove(to);
  if (!SetName(from, newName, NameLength(newName))) return kHostFailed;
  Entries[from].own = false;
  return 0;
}

uint16_t Rename(const char* oldName, const char* newName) {
  if (!LongNames) return kLfnMissing;
  const int from = Find(oldName);
  if (from < 0) return Missing(oldName);
  return MoveEntry(from, newName);
}

// Only a file that the rename would replace is compared: what is fixed is
// refused by the rename as it is without the compare.
uint16_t OpenCompared(HostHandle h, const char* name, HostHandle* target) {
  Handle* handle = Open(h);
  if (handle == nullptr) return kHostBadHandle;
  const int i = Find(name);
  if (i < 0 || Fixed(i)) return kHostFileNotFound;
  const HostHandle opened = Attach(i);
  if (opened < 0) return kHostTooManyFiles;
  handle->pos = 0;
  *target = opened;
  return 0;
}

// A draft stands under a name of its own until it takes the named file's
// place, or goes.
constexpr char kDraftName[] = ".pelmoran-draft";
int DraftEntry = -1;

uint16_t CreateDraft(const char* name, HostHandle* handle) {
  if (Fixed(Find(name))) return kHostAccessDenied;
  if (!FolderThere(name)) return kHostPathNotFound;
  if (Find(kDraftName) >= 0 || (DraftEntry = NewEntry(kDraftName)) < 0) return kHostTooManyFiles;
  const HostHandle h = Attach(DraftEntry);
  if (h < 0) {
    Remove(DraftEntry);
    return kHostTooManyFiles;
  }
  *handle = h;
  return 0;
}

uint16_t FinishDraft(HostHandle h, const char* name, bool keep) {
  Close(h);
  const int draft = DraftEntry;
  DraftEntry = -1;
  if (draft < 0) return kHostBadHandle;
  const uint16_t code = keep ? MoveEntry(draft, name) : 0;
  if (!keep || code != 0) Remove(draft);
  return code;
}

HostLanguage Language() { return English ? HostLanguage::kEnglish : HostLanguage::kCzech; }

// The module cannot end the process it runs in: a run's status is what the
// entry point returns, so nothing of the system asks for this.
void Exit(int) { __builtin_trap(); }

}  // namespace

const HostTable WebHost = {
    .open = OpenSource,
    .openRead = OpenRead,
    .create = Create,
    .createOwn = CreateOwn,
    .read = Read,
    .write = Write,
    .gatherArea = GatherArea,
    .gatherSize = sizeof GatherArea,
    .writeGathered = WriteGathered,
    .readArea = ReadArea,
    .readSize = sizeof ReadArea,
    .close = Close,
    .removeOwn = RemoveOwn,
    .createDraft = CreateDraft,
    .finishDraft = FinishDraft,
    .copy = nullptr,
    .size = Size,
    .lookUp = LookUp,
    .ownBlocked = OwnBlocked,
    .othersTarget = nullptr,
    .identify = nullptr,
    .otherCase = OtherCase,
    .mayAccess = nullptr,
    .commandTail = CommandTail,
    .wordWithBlank = nullptr,
    .currentDir = CurrentDir,
    .holdDirectory = HoldDirectory,
    .releaseDirectory = ReleaseDirectory,
    .lfnVolumeInfo = VolumeInfo,
    .lfnShortName = ShortName,
    .lfnDelete = Delete,
    .lfnRename = Rename,
    .lfnPrepareMove = nullptr,
    .openCompared = OpenCompared,
    .renameReplaces = true,
    .directorySeparator = '/',
    .milliseconds = nullptr,
    .language = Language,
    .exit = Exit,
    .standardInput = kStandardInput,
    .standardOutput = kStandardOutput,
    .standardError = kStandardOutput,  // the page shows one console
};

void WebHostStart(const char* words, uint16_t length, bool longNames, bool english) {
  CommandLength = length < sizeof CommandWords ? length : sizeof CommandWords;
  CommandCut = length > sizeof CommandWords;
  __builtin_memcpy(CommandWords, words, CommandLength);
  LongNames = longNames;
  English = english;
  Console.size = 0;
  Starved = false;
  for (Handle& h : Handles) h.entry = -1;
}

// The page's side: what it lays out before a run and reads back after it.
extern "C" {

__attribute__((export_name("pelmoran_reset"))) void pelmoran_reset() {
  for (Handle& h : Handles) h.entry = -1;
  StoreTop = Base();
  Console = Entry{};
  Entries = nullptr;
  EntryCount = EntryRoom = 0;
  FirstFree = -1;
  Index = nullptr;
  IndexSlots = IndexFilled = 0;
  DraftEntry = -1;
  Starved = false;
}

// Room at the store's top for n bytes that the next call takes: a name, or a
// name and a file's bytes after it. Null when the memory cannot grow so far.
__attribute__((export_name("pelmoran_room"))) uint8_t* pelmoran_room(uint32_t n) {
  return Reserve(n) ? (StoreTop == nullptr ? Base() : StoreTop) : nullptr;
}

// What pelmoran_put answers.
constexpr int kPut = 0;
constexpr int kPutNoRoom = 1;      // the memory cannot grow so far
constexpr int kPutBadName = 2;     // empty, or with a zero byte
constexpr int kPutNameTaken = 3;   // a file or a folder of that name was put before

// A file, or a folder, whose name (nameLength bytes) and bytes stand in the
// room; both stay where they are.
__attribute__((export_name("pelmoran_put"))) int pelmoran_put(uint32_t nameLength, uint32_t size, int folder,
                                                              int readOnly) {
  uint8_t* at = pelmoran_room(nameLength + size);
  if (at == nullptr) return kPutNoRoom;
  const char* name = reinterpret_cast<const char*>(at);
  if (nameLength == 0) return kPutBadName;
  for (uint32_t k = 0; k < nameLength; ++k)
    if (name[k] == 0) return kPutBadName;
  if (FindName(name, nameLength) >= 0) return kPutNameTaken;
  Take(nameLength + size);
  const int32_t i = TakeEntry();
  if (i < 0) return kPutNoRoom;
  if (!Name(i, name, nameLength)) {
    Remove(i);
    return kPutNoRoom;
  }
  Entry& e = Entries[i];
  e.folder = folder != 0;
  e.readOnly = readOnly != 0;
  e.bytes = at + nameLength;
  e.size = size;
  e.room = size;
  return kPut;
}

// Whether the last run's memory could not grow for a file it wrote.
__attribute__((export_name("pelmoran_starved"))) int pelmoran_starved() { return Starved ? 1 : 0; }

__attribute__((export_name("pelmoran_entries"))) int pelmoran_entries() { return EntryCount; }
__attribute__((export_name("pelmoran_used"))) int pelmoran_used(int i) { return Entries[i].used ? 1 : 0; }
__attribute__((export_name("pelmoran_folder"))) int pelmoran_folder(int i) { return Entries[i].folder ? 1 : 0; }
__attribute__((export_name("pelmoran_read_only"))) int pelmoran_read_only(int i) { return Entries[i].readOnly; }
__attribute__((export_name("pelmoran_name"))) const char* pelmoran_name(int i) { return Entries[i].name; }
__attribute__((export_name("pelmoran_name_length"))) int pelmoran_name_length(int i) { return Entries[i].nameLength; }
__attribute__((export_name("pelmoran_bytes"))) const uint8_t* pelmoran_bytes(int i) { return Entries[i].bytes; }
__attribute__((export_name("pelmoran_size"))) uint32_t pelmoran_size(int i) { return Entries[i].size; }
__attribute__((export_name("pelmoran_console"))) const uint8_t* pelmoran_console() { return Console.bytes; }
__attribute__((export_name("pelmoran_console_size"))) uint32_t pelmoran_console_size() { return Console.size; }
}
