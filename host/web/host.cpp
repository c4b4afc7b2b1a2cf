// The web host: the system in WebAssembly, over a tree of files that lives in
// the module's memory. The page (or a test under node) lays the files out,
// runs a command line, and reads every file back with the console's bytes.
// Nothing leaves the module: there is no disk, no clock, no other user, and
// standard input is empty.
#include "host/web/host.h"

#include <cstddef>
#include <cstdint>

#include "host/host.h"

namespace {

constexpr int kMaxEntries = 512;
constexpr int kMaxHandles = 32;
constexpr int kNameCapacity = 256;
constexpr HostHandle kStandardInput = 0;
constexpr HostHandle kStandardOutput = 1;
constexpr HostHandle kFirstHandle = 3;

// A file or a folder. A file's bytes stand in the store; a file that grows
// past its room moves to the store's top.
struct Entry {
  bool used = false;
  bool folder = false;
  bool readOnly = false;
  bool own = false;  // made by createOwn, and not yet replaced or removed
  uint16_t nameLength = 0;
  char name[kNameCapacity];
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint32_t room = 0;
};

struct Handle {
  int entry = -1;  // -1 for a free handle
  uint32_t pos = 0;
};

Entry Entries[kMaxEntries];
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
  if (!Reserve(n)) return nullptr;
  uint8_t* taken = StoreTop;
  StoreTop += n;
  return taken;
}

// The console's bytes, in the store's first block, which grows as a file does.
Entry Console;

bool SameName(const Entry& e, const char* name) {
  int i = 0;
  for (; i < e.nameLength; ++i)
    if (name[i] != e.name[i]) return false;
  return name[i] == 0;
}

int NameLength(const char* name) {
  int n = 0;
  while (name[n] != 0) ++n;
  return n;
}

int Find(const char* name) {
  for (int i = 0; i < kMaxEntries; ++i)
    if (Entries[i].used && SameName(Entries[i], name)) return i;
  return -1;
}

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
  for (int i = 0; i < kMaxEntries; ++i) {
    const Entry& e = Entries[i];
    if (!e.used || !e.folder || e.nameLength != n) continue;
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

// The entry takes the name, of n bytes, fewer than kNameCapacity.
void SetName(Entry& e, const char* name, int n) {
  __builtin_memcpy(e.name, name, static_cast<size_t>(n));
  e.name[n] = 0;
  e.nameLength = static_cast<uint16_t>(n);
}

// A file removed while it is open lives on for its handles, as on POSIX: its
// entry is not taken again until they are closed.
bool Opened(int entry) {
  for (const Handle& h : Handles)
    if (h.entry == entry) return true;
  return false;
}

int NewEntry(const char* name) {
  const int n = NameLength(name);
  if (n == 0 || n >= kNameCapacity) return -1;
  for (int i = 0; i < kMaxEntries; ++i) {
    if (Entries[i].used || Opened(i)) continue;
    Entries[i] = Entry{};
    Entries[i].used = true;
    SetName(Entries[i], name, n);
    return i;
  }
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
  if (i < 0 && (i = NewEntry(name)) < 0) return kHostTooManyFiles;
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
  handle->entry = -1;
  return 0;
}

void Remove(int i) {
  Entries[i].used = false;
  Entries[i].own = false;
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
  const int n = NameLength(name);
  for (int i = 0; i < kMaxEntries; ++i) {
    const Entry& e = Entries[i];
    if (!e.used || e.nameLength != n || SameName(e, name)) continue;
    bool alike = true;
    for (int k = 0; k < n && alike; ++k)
      alike = Upper(static_cast<uint8_t>(e.name[k])) == Upper(static_cast<uint8_t>(name[k])) &&
              ((e.name[k] == '/') == (name[k] == '/'));
    if (!alike || n + 1 > capacity) continue;
    __builtin_memcpy(result, e.name, static_cast<size_t>(n) + 1);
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
  const int n = NameLength(newName);
  if (n >= kNameCapacity || !FolderThere(newName)) return kHostPathNotFound;
  const int to = Find(newName);
  if (to == from) return 0;
  if (Fixed(to)) return kHostAccessDenied;
  if (to >= 0) Remove(to);
  SetName(Entries[from], newName, n);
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
uint16_t SameBytes(HostHandle h, const char* name, bool* same) {
  *same = false;
  Handle* handle = Open(h);
  if (handle == nullptr) return kHostBadHandle;
  const int i = Find(name);
  if (i < 0 || Fixed(i)) return 0;
  const Entry& a = Entries[handle->entry];
  const Entry& b = Entries[i];
  if (a.size != b.size) return 0;
  for (uint32_t k = 0; k < a.size; ++k)
    if (a.bytes[k] != b.bytes[k]) return 0;
  *same = true;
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

HostTable Host = {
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
    .sameBytes = SameBytes,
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
  for (Handle& h : Handles) h.entry = -1;
}

// The page's side: what it lays out before a run and reads back after it.
extern "C" {

__attribute__((export_name("pelmoran_reset"))) void pelmoran_reset() {
  for (Entry& e : Entries) e = Entry{};
  for (Handle& h : Handles) h.entry = -1;
  StoreTop = Base();
  Console = Entry{};
}

// Room at the store's top for n bytes that the next call takes: a name, or a
// name and a file's bytes after it. Null when the memory cannot grow so far.
__attribute__((export_name("pelmoran_room"))) uint8_t* pelmoran_room(uint32_t n) {
  return Reserve(n) ? (StoreTop == nullptr ? Base() : StoreTop) : nullptr;
}

// A file, or a folder, whose name (nameLength bytes) and bytes stand in the
// room; 0, or -1 when it cannot be laid out.
__attribute__((export_name("pelmoran_put"))) int pelmoran_put(uint32_t nameLength, uint32_t size, int folder,
                                                              int readOnly) {
  uint8_t* at = pelmoran_room(nameLength + size);
  if (at == nullptr || nameLength == 0 || nameLength >= kNameCapacity) return -1;
  char name[kNameCapacity];
  __builtin_memcpy(name, at, nameLength);
  name[nameLength] = 0;
  if (Find(name) >= 0) return -1;
  const int i = NewEntry(name);
  if (i < 0) return -1;
  Entry& e = Entries[i];
  e.folder = folder != 0;
  e.readOnly = readOnly != 0;
  Take(nameLength);
  e.bytes = Take(size);
  e.size = size;
  e.room = size;
  return 0;
}

__attribute__((export_name("pelmoran_entries"))) int pelmoran_entries() { return kMaxEntries; }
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
