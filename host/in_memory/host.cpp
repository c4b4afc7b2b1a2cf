/*
 * Keeps files as strings in one map and answers the host's calls from it through the functions
 * gathered in InMemoryHost. Creating or opening a file adds a handle that holds just a name and a
 * position, so reads, writes and sizes look the contents up again by name. A draft is one more
 * entry of the map until it is finished. The functions after the table set and read the same
 * global state from outside, and a reset replaces all of it, handles included, so nothing of one
 * run reaches the next.
 */
#include "host/in_memory/host.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "host/host.h"
#include "host/letter_case.h"

namespace {

constexpr size_t kMaxFileSize = 1 << 20;
constexpr HostHandle kStdin = 0;
constexpr HostHandle kStdout = 1;
constexpr HostHandle kStderr = 2;
constexpr HostHandle kFirstFile = 3;

struct Handle {
  std::string name;
  size_t pos = 0;
  bool open = false;
};

// All the host keeps, made new by MemoryHostReset.
struct MemoryHostState {
  std::map<std::string, std::string> files;
  std::map<std::string, std::vector<int>> writes;
  // Closed handles keep their slot, since a handle's number is its index plus 3: the first file
  // gets 3, the next 4, and no number comes back before a reset.
  std::vector<Handle> handles;
  std::string commandWords = "S.TXT";
  bool longNames = false;
  int writeFailures = 0;
  bool recording = false;
  std::vector<MemoryEvent> events;
  std::string standardError;
  size_t draftLimit = kMaxFileSize;
};
MemoryHostState State;

// The map's key of the draft.
std::string DraftName() { return std::string(kMemoryDraftName); }

void Record(MemoryCall call, const char* name, const char* to = "") {
  if (State.recording) State.events.push_back({call, name, to});
}

// Growing the vector may move its elements, so a pointer from Find must not be used after this
// call.
HostHandle Attach(const std::string& name) {
  State.handles.push_back({name, 0, true});
  return static_cast<HostHandle>(State.handles.size() - 1) + kFirstFile;
}

// Null for the standard handles, for numbers not given out and for closed files, so one check in
// the callers covers all three.
Handle* Find(HostHandle h) {
  size_t i = static_cast<size_t>(h - kFirstFile);
  if (h < kFirstFile || i >= State.handles.size() || !State.handles[i].open) return nullptr;
  return &State.handles[i];
}

bool Plain(const char* name) { return name[0] != 0 && strchr(name, '/') == nullptr; }

uint16_t Create(const char* name, bool, HostHandle* h) {
  Record(MemoryCall::kCreate, name);
  if (!Plain(name)) return kHostAccessDenied;
  // Makes the entry or empties the one that stands; the sizes already logged for that name stay in
  // the write log.
  State.files[name].clear();
  *h = Attach(name);
  return 0;
}

uint16_t CreateOwn(const char* name, bool, HostHandle* h) { return Create(name, true, h); }

uint16_t Read(HostHandle h, void* buffer, uint16_t n, uint16_t* got) {
  *got = 0;
  if (h == kStdin) return 0;
  Handle* handle = Find(h);
  if (handle == nullptr) return kHostBadHandle;
  const std::string& data = State.files[handle->name];
  // A file emptied through another handle can be shorter than this position, and the unsigned
  // subtraction would then wrap. With 10 bytes, position 8 and n 4, take is 2; at the end it is 0,
  // with code 0.
  size_t take = handle->pos < data.size() ? data.size() - handle->pos : 0;
  if (take > n) take = n;
  memcpy(buffer, data.data() + handle->pos, take);
  handle->pos += take;
  *got = static_cast<uint16_t>(take);
  return 0;
}

uint16_t Write(HostHandle h, const void* buffer, uint16_t n, uint16_t* done) {
  *done = 0;
  if (h == kStdout || h == kStderr) {
    if (h == kStderr) State.standardError.append(static_cast<const char*>(buffer), n);
    *done = n;
    return 0;
  }
  Handle* handle = Find(h);
  if (handle == nullptr) return kHostBadHandle;
  std::string& data = State.files[handle->name];
  // A write that would pass the limit is refused whole, with done left at 0 and the file
  // unchanged. At position 1048570 of an ordinary file, 6 bytes still fit and 7 fail.
  if (handle->pos + n > (handle->name == kMemoryDraftName ? State.draftLimit : kMaxFileSize)) {
    ++State.writeFailures;
    return kHostFailed;
  }
  // Grows the string but never shrinks it, so a write in the middle keeps what follows.
  if (data.size() < handle->pos + n) data.resize(handle->pos + n);
  memcpy(data.data() + handle->pos, buffer, n);
  handle->pos += n;
  // Blocks of a draft are logged under the draft's own name, and are not moved to the target's
  // when it is kept.
  State.writes[handle->name].push_back(n);
  *done = n;
  return 0;
}

uint16_t WriteGathered(HostHandle h, const void* buffer, uint32_t n, uint32_t* done) {
  *done = 0;
  for (const auto* from = static_cast<const uint8_t*>(buffer); *done < n;) {
    const uint32_t left = n - *done;
    uint16_t block = 0;
    // Write counts in 16 bits, so larger areas go in blocks of at most 32768 bytes: 70000 becomes
    // 32768, 32768 and 4464, each logged by itself. On a failure, done tells the bytes of the
    // blocks before it.
    const uint16_t code = Write(h, from + *done, left < 0x8000 ? static_cast<uint16_t>(left) : 0x8000, &block);
    if (code != 0) return code;
    *done += block;
  }
  return 0;
}

uint16_t Close(HostHandle h) {
  Handle* handle = Find(h);
  if (handle == nullptr) return kHostBadHandle;
  handle->open = false;
  return 0;
}

uint16_t RemoveOwn(const char* name) {
  Record(MemoryCall::kRemoveOwn, name);
  return State.files.erase(name) != 0 ? 0 : kHostFileNotFound;
}

// One draft at a time, under a name of its own, which takes the named file's
// place when it is kept and is removed when it is not.
uint16_t CreateDraft(const char* name, HostHandle* h) {
  Record(MemoryCall::kCreateDraft, name);
  if (!Plain(name)) return kHostPathNotFound;
  // The draft's entry is what marks one as under way. Close leaves that entry standing, so a draft
  // has to end through FinishDraft before another can begin.
  if (State.files.count(DraftName()) != 0) return kHostTooManyFiles;
  State.files[DraftName()].clear();
  *h = Attach(DraftName());
  return 0;
}

uint16_t FinishDraft(HostHandle h, const char* name, bool keep) {
  Handle* handle = Find(h);
  if (handle == nullptr || handle->name != kMemoryDraftName) return kHostBadHandle;
  handle->open = false;
  // The contents are copied over whatever the name held, and must be copied before the draft's
  // entry is erased.
  if (keep) State.files[name] = State.files[DraftName()];
  State.files.erase(DraftName());
  return 0;
}

uint16_t Size(HostHandle h, uint64_t* size, bool* hasSize) {
  *size = 0;
  *hasSize = false;
  Handle* handle = Find(h);
  // A handle without a file, such as a standard one, is no error here: the code is 0 and hasSize
  // stays false.
  if (handle == nullptr) return 0;
  *size = State.files[handle->name].size();
  *hasSize = true;
  return 0;
}

uint16_t OpenRead(const char* name, HostHandle* h) {
  if (State.files.count(name) == 0) return kHostFileNotFound;
  *h = Attach(name);
  return 0;
}

uint16_t Open(const char* name, HostHandle* h, uint64_t* size, bool* hasSize) {
  Record(MemoryCall::kOpen, name);
  // The size is asked for only once OpenRead has set the handle. A call to OpenRead by itself
  // leaves no event.
  if (uint16_t code = OpenRead(name, h)) return code;
  return Size(*h, size, hasSize);
}

// Names with a slash are in a directory that does not exist.
uint16_t LookUp(const char* name, HostEntry* entry) {
  if (name[0] != 0 && State.files.count(name) != 0) {
    *entry = HostEntry::kFile;
    return 0;
  }
  return Plain(name) ? kHostFileNotFound : kHostPathNotFound;
}

// No name has a folder: the whole name is its last part.
uint16_t OtherCase(const char* name, char* result, uint16_t capacity) {
  for (const auto& [other, data] : State.files) {
    // Passes over the name itself, and names that would not fit with their closing NUL. The equal
    // lengths also keep the comparison below within name.
    if (other == name || other.size() != strlen(name) || other.size() >= capacity) continue;
    if (!std::equal(other.begin(), other.end(), name, SameFolded)) continue;
    memcpy(result, other.c_str(), other.size() + 1);
    return 0;
  }
  return kHostFileNotFound;
}

// Copies up to capacity characters without a closing NUL, so the caller must go by length. Text
// that is too long is cut, still with code 0: "C:\" with a capacity of 2 gives "C:".
uint16_t Text(const char* text, char* buffer, uint16_t capacity, uint16_t* length) {
  uint16_t n = 0;
  while (n < capacity && text[n] != 0) buffer[n] = text[n], ++n;
  *length = n;
  return 0;
}

// Lends a pointer into the state's own string, good until the words are set again or the host is
// reset.
uint16_t Tail(const char** text, uint32_t* length, bool* cut) {
  *text = State.commandWords.data();
  *length = static_cast<uint32_t>(State.commandWords.size());
  *cut = false;
  return 0;
}
uint16_t Dir(char* buffer, uint16_t capacity, uint16_t* length) { return Text("C:\\", buffer, capacity, length); }

uint16_t VolumeInfo(const char*, char* fsName, uint16_t fsNameSize, uint16_t* flags, uint16_t* maxName,
                    uint16_t* maxPath) {
  if (!State.longNames) return kLfnMissing;
  // The copy takes 4 bytes, the NUL among them, so a smaller buffer is left as it was.
  if (fsNameSize > 3) memcpy(fsName, "MEM", 4);
  *flags = 0x4003;
  *maxName = 255;
  *maxPath = 260;
  return 0;
}

uint16_t ShortName(const char* name, char* result, uint16_t capacity) {
  Record(MemoryCall::kShortName, name);
  if (name[0] == 0 || State.files.count(name) == 0) return kHostFileNotFound;
  if (strlen(name) >= capacity) return kHostPathNotFound;
  strcpy(result, name);
  return 0;
}

uint16_t Delete(const char* name) { return State.files.erase(name) != 0 ? 0 : kHostFileNotFound; }

uint16_t Rename(const char* from, const char* to) {
  Record(MemoryCall::kRename, from, to);
  if (State.files.count(from) == 0 || !Plain(to)) return kHostFileNotFound;
  // Copied out before the erase, so that a rename to the same name keeps its contents. A file
  // already at the new name is replaced, as renameReplaces promises.
  std::string moved = State.files[from];
  State.files.erase(from);
  State.files[to] = moved;
  return 0;
}

// Only a file the rename would replace is compared: one that stands under a
// plain name, and not the output itself.
uint16_t OpenCompared(HostHandle h, const char* name, HostHandle* target) {
  Handle* handle = Find(h);
  if (handle == nullptr) return kHostBadHandle;
  if (State.files.count(name) == 0 || !Plain(name) || handle->name == name) return kHostFileNotFound;
  // Rewinds the output so that the compare reads it from its start. This comes before Attach,
  // which may move the handle.
  handle->pos = 0;
  *target = Attach(name);
  return 0;
}

uint16_t NoLock(bool) { return 0; }
uint16_t NoRelease() { return 0; }

void Exit(int status) { exit(status); }

}  // namespace

const HostTable InMemoryHost = {
    .open = Open,
    .openRead = OpenRead,
    .create = Create,
    .createOwn = CreateOwn,
    .read = Read,
    .write = Write,
    .gatherArea = nullptr,  // a fuzz target lends it one where it wants the gathered writes
    .gatherSize = 0,
    .writeGathered = WriteGathered,
    .readArea = nullptr,  // a fuzz target lends it one where it wants larger reads
    .readSize = 0,
    .close = Close,
    .removeOwn = RemoveOwn,
    .createDraft = CreateDraft,
    .finishDraft = FinishDraft,
    .copy = nullptr,  // the raw copy goes block by block through the system
    .size = Size,
    .lookUp = LookUp,
    .ownBlocked = nullptr,
    .othersTarget = nullptr,
    .identify = nullptr,
    .otherCase = OtherCase,
    .mayAccess = nullptr,
    .commandTail = Tail,
    .wordWithBlank = nullptr,
    .currentDir = Dir,
    .holdDirectory = NoLock,
    .releaseDirectory = NoRelease,
    .lfnVolumeInfo = VolumeInfo,
    .lfnShortName = ShortName,
    .lfnDelete = Delete,
    .lfnRename = Rename,
    .lfnPrepareMove = nullptr,
    .openCompared = OpenCompared,
    .renameReplaces = true,
    .directorySeparator = '/',
    .milliseconds = nullptr,
    .language = nullptr,
    .exit = Exit,
    .standardInput = kStdin,
    .standardOutput = kStdout,
    .standardError = kStderr,
};

std::map<std::string, std::string>& MemoryFiles() { return State.files; }

// Asking for a name without writes adds an empty log. The reference is to an element of the map,
// so it ends with a reset.
std::vector<int>& MemoryWrites(const std::string& name) { return State.writes[name]; }

void MemoryHostReset() {
  State = MemoryHostState{};
}

void MemoryCommandTail(const std::string& words) { State.commandWords = words; }

void MemoryLongNames(bool offered) { State.longNames = offered; }

int MemoryWriteFailures() { return State.writeFailures; }

void MemoryRecord(bool on) { State.recording = on; }

std::vector<MemoryEvent>& MemoryEvents() { return State.events; }

const std::string& MemoryStandardError() { return State.standardError; }

void MemoryDraftLimit(size_t bytes) { State.draftLimit = bytes; }

int MemoryOpenFiles() {
  int open = 0;
  for (const Handle& h : State.handles) open += h.open ? 1 : 0;
  return open;
}
