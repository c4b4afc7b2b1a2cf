// The web host: the system in WebAssembly, over a tree of files that lives in
// the module's memory. The page (or a test under node) lays the files out,
// runs a command line, and reads every file back with the console's bytes.
// Nothing leaves the module: there is no disk, no clock, no other user, and
// standard input is empty.
#include "host/web/host.h"

#include <cstddef>
#include <cstdint>

#include "host/host.h"
#include "host/letter_case.h"
#include "host/web/file_table.h"
#include "host/web/handles.h"
#include "host/web/state.h"
#include "host/web/store.h"
#include "host/web/walk.h"

WebHostState WebState;

namespace {

WebEntry& EntryOf(const WebHandle& handle) { return WebState.files.entries[handle.entry]; }

uint16_t Walk(const char* name, WebPlace* place) { return WebWalk(WebState.files, name, WebNameLength(name), place); }

bool Own(int32_t i) { return i >= 0 && WebState.files.entries[i].own; }

// What no run writes over, replaces or deletes: a folder, the root, a
// read-only file; and, as a target, one of the run's own files.
bool Fixed(const WebPlace& place) { return place.root || WebFixed(WebState.files, place.entry); }
bool Untouchable(const WebPlace& place) { return Fixed(place) || Own(place.entry); }

// The entry no longer stands under its name, and is taken again once no
// handle holds it.
void Remove(int32_t i) {
  WebUnuse(WebState.files, i);
  if (!WebHeld(WebState.handles, i)) WebFree(WebState.files, WebState.store, i);
}

// A source or the script, as the kernel opens it: a name with a slash at its
// end that reaches nothing is not found, and a folder is no file to read.
uint16_t OpenFile(const char* name, bool source, HostHandle* handle, uint64_t* size, bool* hasSize) {
  WebPlace place;
  if (uint16_t code = Walk(name, &place)) return code;
  if (!WebReached(place)) return kHostFileNotFound;
  const bool folder = place.root || WebState.files.entries[place.entry].folder;
  if (folder || (source && WebState.files.entries[place.entry].readOnly)) return kHostAccessDenied;
  const HostHandle h = WebAttach(WebState.handles, place.entry);
  if (h < 0) return kHostTooManyFiles;
  *handle = h;
  if (size != nullptr) *size = WebState.files.entries[place.entry].size;
  if (hasSize != nullptr) *hasSize = true;
  return 0;
}

uint16_t OpenSource(const char* name, HostHandle* handle, uint64_t* size, bool* hasSize) {
  return OpenFile(name, true, handle, size, hasSize);
}

uint16_t OpenRead(const char* name, HostHandle* handle) { return OpenFile(name, false, handle, nullptr, nullptr); }

// A file made anew, or emptied, under the name. Nothing is made under a
// name that ends with a slash.
uint16_t MakeEmpty(const char* name, bool own, HostHandle* handle) {
  WebFiles& files = WebState.files;
  WebPlace place;
  if (uint16_t code = Walk(name, &place)) return code;
  if (own ? Fixed(place) : Untouchable(place)) return kHostAccessDenied;
  int32_t i = place.entry;
  if (i < 0 && place.folderNamed) return kHostAccessDenied;
  if (i < 0 && (i = WebNewEntry(files, WebState.store, place.name, place.length)) < 0) return kHostFailed;
  const HostHandle h = WebAttach(WebState.handles, i);
  if (h < 0) return kHostTooManyFiles;
  files.entries[i].size = 0;
  files.entries[i].own = own;
  *handle = h;
  return 0;
}

uint16_t Create(const char* name, bool, HostHandle* handle) { return MakeEmpty(name, false, handle); }

uint16_t CreateOwn(const char* name, bool, HostHandle* handle) { return MakeEmpty(name, true, handle); }

uint16_t Read(HostHandle h, void* buffer, uint16_t n, uint16_t* got) {
  *got = 0;
  if (h == kWebStandardInput) return 0;
  WebHandle* handle = WebHandleOf(WebState.handles, h);
  if (handle == nullptr) return kHostBadHandle;
  const WebEntry& e = EntryOf(*handle);
  uint32_t take = handle->pos < e.size ? e.size - handle->pos : 0;
  if (take > n) take = n;
  if (take != 0) __builtin_memcpy(buffer, e.bytes + handle->pos, take);
  handle->pos += take;
  *got = static_cast<uint16_t>(take);
  return 0;
}

uint16_t WriteGathered(HostHandle h, const void* buffer, uint32_t n, uint32_t* done) {
  if (h == kWebStandardOutput)
    return WebWriteAt(WebState.store, WebState.console, WebState.console.size, buffer, n, done);
  WebHandle* handle = WebHandleOf(WebState.handles, h);
  if (handle == nullptr) return kHostBadHandle;
  const uint16_t code = WebWriteAt(WebState.store, EntryOf(*handle), handle->pos, buffer, n, done);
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
  if (h == kWebStandardInput || h == kWebStandardOutput) return 0;
  WebHandle* handle = WebHandleOf(WebState.handles, h);
  if (handle == nullptr) return kHostBadHandle;
  const int32_t entry = handle->entry;
  handle->open = false;
  if (!WebState.files.entries[entry].used && !WebHeld(WebState.handles, entry))
    WebFree(WebState.files, WebState.store, entry);
  return 0;
}

uint16_t RemoveOwn(const char* name) {
  WebPlace place;
  if (uint16_t code = Walk(name, &place)) return code;
  if (!WebReached(place)) return kHostFileNotFound;
  if (!Own(place.entry)) return kHostAccessDenied;
  Remove(place.entry);
  return 0;
}

uint16_t Size(HostHandle h, uint64_t* size, bool* hasSize) {
  *size = 0;
  *hasSize = false;  // standard input is empty, as the null device is
  WebHandle* handle = WebHandleOf(WebState.handles, h);
  if (handle == nullptr) return h == kWebStandardInput ? 0 : kHostBadHandle;
  *size = EntryOf(*handle).size;
  *hasSize = true;
  return 0;
}

HostEntry EntryKind(const WebPlace& place) {
  if (place.root) return HostEntry::kDirectory;
  const WebEntry& e = WebState.files.entries[place.entry];
  return e.folder ? HostEntry::kDirectory : e.readOnly ? HostEntry::kReadOnlyFile : HostEntry::kFile;
}

// A name with a slash at its end that reaches nothing has no folder, as
// the kernel sees it.
uint16_t LookUp(const char* name, HostEntry* entry) {
  WebPlace place;
  if (uint16_t code = Walk(name, &place)) return code;
  if (!WebReached(place)) return place.folderNamed ? kHostPathNotFound : kHostFileNotFound;
  *entry = EntryKind(place);
  return 0;
}

uint16_t OwnBlocked(const char* name, bool* blocked) {
  WebPlace place;
  *blocked = Walk(name, &place) == 0 && Fixed(place);
  return 0;
}

// As the run's own walk to a target finds it: where nothing stands, the
// folder and the last part a file made there would have. An entry is known
// by its number, the root by none.
uint16_t Identify(const char* name, HostIdentity* identity) {
  *identity = HostIdentity{};
  WebPlace place;
  if (uint16_t code = Walk(name, &place)) return code;
  if (WebReached(place)) {
    identity->exists = true;
    identity->entry = EntryKind(place);
    identity->file = static_cast<uint64_t>(place.entry + 1);
    return 0;
  }
  if (place.folderNamed) return kHostAccessDenied;
  identity->file = static_cast<uint64_t>(place.folder + 1);
  identity->lastLength = static_cast<uint8_t>(place.length - place.lastAt);
  __builtin_memcpy(identity->last, place.name + place.lastAt, identity->lastLength);
  return 0;
}

// Another entry of the name's folder whose last part differs from the
// name's in letter case alone, the first in byte order, as the name with
// that last part. The folder is the one the name's folder part reaches;
// where names tell case, a folder in another case is another folder.
uint16_t OtherCase(const char* name, char* result, uint16_t capacity) {
  const WebFiles& files = WebState.files;
  const uint32_t n = WebNameLength(name);
  uint32_t lastAt = n;
  while (lastAt > 0 && name[lastAt - 1] != '/') --lastAt;
  WebPlace folder;
  if (lastAt != 0) {
    if (uint16_t code = WebWalk(files, name, lastAt, &folder)) return code;
    if (!WebReached(folder)) return kHostFileNotFound;
  }
  // The entries of the folder begin with its name and a slash; the root's have none.
  const uint32_t from = lastAt == 0 || folder.root ? 0 : folder.length + 1;
  const uint32_t length = from + n - lastAt;
  const WebEntry* best = nullptr;
  for (int32_t i = 0; i < files.count; ++i) {
    const WebEntry& e = files.entries[i];
    if (!e.used || e.nameLength != length || (from != 0 && (__builtin_memcmp(e.name, folder.name, from - 1) != 0 ||
                                                            e.name[from - 1] != '/')))
      continue;
    bool alike = true;
    bool same = true;
    for (uint32_t k = 0; k < n - lastAt && alike; ++k) {
      const char c = e.name[from + k];
      alike = SameFolded(c, name[lastAt + k]);
      same = same && c == name[lastAt + k];
    }
    if (alike && !same && (best == nullptr || __builtin_memcmp(e.name + from, best->name + from, n - lastAt) < 0))
      best = &e;
  }
  if (best == nullptr) return kHostFileNotFound;
  if (n + 1 > capacity) return kHostPathNotFound;
  __builtin_memcpy(result, name, lastAt);
  __builtin_memcpy(result + lastAt, best->name + from, n - lastAt);
  result[n] = 0;
  return 0;
}

uint16_t CommandTail(const char** text, uint32_t* length, bool* cut) {
  *text = WebState.commandWords;
  *length = WebState.commandLength;
  *cut = WebState.commandCut;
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
  if (!WebState.longNames) return kLfnMissing;
  constexpr char kName[] = "memory";
  if (fsName != nullptr && fsNameSize >= sizeof kName) __builtin_memcpy(fsName, kName, sizeof kName);
  return 0;
}

// A name is its own short name: every entry's name is one.
uint16_t ShortName(const char* longName, char* result, uint16_t capacity) {
  if (!WebState.longNames) return kLfnMissing;
  WebPlace place;
  if (Walk(longName, &place) != 0 || !WebReached(place)) return kHostFileNotFound;
  const uint32_t n = WebNameLength(longName);
  if (n + 1 > capacity) return kHostPathNotFound;
  __builtin_memcpy(result, longName, n + 1);
  return 0;
}

uint16_t Delete(const char* name) {
  if (!WebState.longNames) return kLfnMissing;
  WebPlace place;
  if (uint16_t code = Walk(name, &place)) return code;
  if (!WebReached(place)) return kHostFileNotFound;
  if (Fixed(place)) return kHostAccessDenied;
  Remove(place.entry);
  return 0;
}

// The entry moves to the name, over nothing or a file that may be replaced,
// which goes. None of the run's own files is replaced, the moved one
// included.
uint16_t MoveEntry(int32_t from, const char* newName) {
  WebFiles& files = WebState.files;
  WebPlace place;
  if (uint16_t code = Walk(newName, &place)) return code;
  if (Untouchable(place) || (place.entry < 0 && place.folderNamed)) return kHostAccessDenied;
  if (place.entry == from) return 0;
  if (place.entry >= 0) Remove(place.entry);
  if (!WebNameCopy(files, WebState.store, from, place.name, place.length)) return kHostFailed;
  files.entries[from].own = false;
  return 0;
}

uint16_t Rename(const char* oldName, const char* newName) {
  if (!WebState.longNames) return kLfnMissing;
  WebPlace place;
  if (uint16_t code = Walk(oldName, &place)) return code;
  if (!WebReached(place)) return kHostFileNotFound;
  if (place.root) return kHostAccessDenied;
  return MoveEntry(place.entry, newName);
}

// Only a file that the rename would replace is compared: what it refuses
// is refused by the rename as it is without the compare.
uint16_t OpenCompared(HostHandle h, const char* name, HostHandle* target) {
  WebHandle* handle = WebHandleOf(WebState.handles, h);
  if (handle == nullptr) return kHostBadHandle;
  WebPlace place;
  if (uint16_t code = Walk(name, &place)) return code;
  if (!WebReached(place) || Untouchable(place)) return kHostFileNotFound;
  const HostHandle opened = WebAttach(WebState.handles, place.entry);
  if (opened < 0) return kHostTooManyFiles;
  handle->pos = 0;
  *target = opened;
  return 0;
}

// A draft stands under a name of its own until it takes the named file's
// place, or goes.
constexpr char kDraftName[] = ".pelmoran-draft";

uint16_t CreateDraft(const char* name, HostHandle* handle) {
  WebFiles& files = WebState.files;
  WebPlace place;
  if (uint16_t code = Walk(name, &place)) return code;
  if (Untouchable(place) || (place.entry < 0 && place.folderNamed)) return kHostAccessDenied;
  if (WebFindName(files, kDraftName, sizeof kDraftName - 1) >= 0) return kHostTooManyFiles;
  const int32_t draft = WebNewEntry(files, WebState.store, kDraftName, sizeof kDraftName - 1);
  WebState.draft = draft + 1;
  if (draft < 0) return kHostTooManyFiles;
  const HostHandle h = WebAttach(WebState.handles, draft);
  if (h < 0) {
    Remove(draft);
    return kHostTooManyFiles;
  }
  *handle = h;
  return 0;
}

uint16_t FinishDraft(HostHandle h, const char* name, bool keep) {
  Close(h);
  const int32_t draft = WebState.draft - 1;
  WebState.draft = 0;
  if (draft < 0) return kHostBadHandle;
  const uint16_t code = keep ? MoveEntry(draft, name) : 0;
  if (!keep || code != 0) Remove(draft);
  return code;
}

HostLanguage Language() { return WebState.english ? HostLanguage::kEnglish : HostLanguage::kCzech; }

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
    .gatherArea = WebState.gatherArea,
    .gatherSize = sizeof WebState.gatherArea,
    .writeGathered = WriteGathered,
    .readArea = WebState.readArea,
    .readSize = sizeof WebState.readArea,
    .close = Close,
    .removeOwn = RemoveOwn,
    .createDraft = CreateDraft,
    .finishDraft = FinishDraft,
    .copy = nullptr,
    .size = Size,
    .lookUp = LookUp,
    .ownBlocked = OwnBlocked,
    .othersTarget = nullptr,
    .identify = Identify,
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
    .standardInput = kWebStandardInput,
    .standardOutput = kWebStandardOutput,
    .standardError = kWebStandardOutput,  // the page shows one console
};

// The tree stays as the page laid it out; what a run starts without goes.
void WebHostStart(const char* words, uint16_t length, bool longNames, bool english) {
  WebState.commandLength = length < sizeof WebState.commandWords ? length : sizeof WebState.commandWords;
  WebState.commandCut = length > sizeof WebState.commandWords;
  __builtin_memcpy(WebState.commandWords, words, WebState.commandLength);
  WebState.longNames = longNames;
  WebState.english = english;
  WebState.console.size = 0;
  WebState.store.starved = false;
  WebState.handles = WebHandles{};
}
