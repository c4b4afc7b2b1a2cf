#include "host/in_memory/host.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "host/host.h"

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

std::map<std::string, std::string> Files;
std::map<std::string, std::vector<int>> Writes;
std::vector<Handle> Handles;
std::string CommandWords = "S.TXT";
bool LongNames = false;
int WriteFailures = 0;
bool Recording = false;
std::vector<MemoryEvent> Events;
std::string StandardError;
size_t DraftLimit = kMaxFileSize;

void Record(MemoryCall call, const char* name, const char* to = "") {
  if (Recording) Events.push_back({call, name, to});
}

HostHandle Attach(const std::string& name) {
  Handles.push_back({name, 0, true});
  return static_cast<HostHandle>(Handles.size() - 1) + kFirstFile;
}

Handle* Find(HostHandle h) {
  size_t i = static_cast<size_t>(h - kFirstFile);
  if (h < kFirstFile || i >= Handles.size() || !Handles[i].open) return nullptr;
  return &Handles[i];
}

bool Plain(const char* name) { return name[0] != 0 && strchr(name, '/') == nullptr; }

uint16_t Create(const char* name, bool, HostHandle* h) {
  Record(MemoryCall::kCreate, name);
  if (!Plain(name)) return kHostAccessDenied;
  Files[name].clear();
  *h = Attach(name);
  return 0;
}

uint16_t CreateOwn(const char* name, bool, HostHandle* h) { return Create(name, true, h); }

uint16_t Read(HostHandle h, void* buffer, uint16_t n, uint16_t* got) {
  *got = 0;
  if (h == kStdin) return 0;
  Handle* handle = Find(h);
  if (handle == nullptr) return kHostBadHandle;
  const std::string& data = Files[handle->name];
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
    if (h == kStderr) StandardError.append(static_cast<const char*>(buffer), n);
    *done = n;
    return 0;
  }
  Handle* handle = Find(h);
  if (handle == nullptr) return kHostBadHandle;
  std::string& data = Files[handle->name];
  if (handle->pos + n > (handle->name == kMemoryDraftName ? DraftLimit : kMaxFileSize)) {
    ++WriteFailures;
    return kHostFailed;
  }
  if (data.size() < handle->pos + n) data.resize(handle->pos + n);
  memcpy(data.data() + handle->pos, buffer, n);
  handle->pos += n;
  Writes[handle->name].push_back(n);
  *done = n;
  return 0;
}

uint16_t WriteGathered(HostHandle h, const void* buffer, uint32_t n, uint32_t* done) {
  *done = 0;
  for (const auto* from = static_cast<const uint8_t*>(buffer); *done < n;) {
    const uint32_t left = n - *done;
    uint16_t block = 0;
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
  return Files.erase(name) != 0 ? 0 : kHostFileNotFound;
}

// One draft at a time, under a name of its own, which takes the named file's
// place when it is kept and is removed when it is not.
uint16_t CreateDraft(const char* name, HostHandle* h) {
  Record(MemoryCall::kCreateDraft, name);
  if (!Plain(name)) return kHostPathNotFound;
  if (Files.count(kMemoryDraftName) != 0) return kHostTooManyFiles;
  Files[kMemoryDraftName].clear();
  *h = Attach(kMemoryDraftName);
  return 0;
}

uint16_t FinishDraft(HostHandle h, const char* name, bool keep) {
  Handle* handle = Find(h);
  if (handle == nullptr || handle->name != kMemoryDraftName) return kHostBadHandle;
  handle->open = false;
  if (keep) Files[name] = Files[kMemoryDraftName];
  Files.erase(kMemoryDraftName);
  return 0;
}

uint16_t Size(HostHandle h, uint64_t* size, bool* hasSize) {
  *size = 0;
  *hasSize = false;
  Handle* handle = Find(h);
  if (handle == nullptr) return 0;
  *size = Files[handle->name].size();
  *hasSize = true;
  return 0;
}

uint16_t OpenRead(const char* name, HostHandle* h) {
  if (Files.count(name) == 0) return kHostFileNotFound;
  *h = Attach(name);
  return 0;
}

uint16_t Open(const char* name, HostHandle* h, uint64_t* size, bool* hasSize) {
  Record(MemoryCall::kOpen, name);
  if (uint16_t code = OpenRead(name, h)) return code;
  return Size(*h, size, hasSize);
}

// Names with a slash are in a directory that does not exist.
uint16_t LookUp(const char* name, HostEntry* entry) {
  if (name[0] != 0 && Files.count(name) != 0) {
    *entry = HostEntry::kFile;
    return 0;
  }
  return Plain(name) ? kHostFileNotFound : kHostPathNotFound;
}

uint16_t OtherCase(const char* name, char* result, uint16_t capacity) {
  for (const auto& [other, data] : Files) {
    if (other == name || other.size() != strlen(name) || other.size() >= capacity) continue;
    if (strncasecmp(other.c_str(), name, other.size()) != 0) continue;
    memcpy(result, other.c_str(), other.size() + 1);
    return 0;
  }
  return kHostFileNotFound;
}

uint16_t Text(const char* text, char* buffer, uint16_t capacity, uint16_t* length) {
  uint16_t n = 0;
  while (n < capacity && text[n] != 0) buffer[n] = text[n], ++n;
  *length = n;
  return 0;
}

uint16_t Tail(const char** text, uint32_t* length, bool* cut) {
  *text = CommandWords.data();
  *length = static_cast<uint32_t>(CommandWords.size());
  *cut = false;
  return 0;
}
uint16_t Dir(char* buffer, uint16_t capacity, uint16_t* length) { return Text("C:\\", buffer, capacity, length); }

uint16_t VolumeInfo(const char*, char* fsName, uint16_t fsNameSize, uint16_t* flags, uint16_t* maxName,
                    uint16_t* maxPath) {
  if (!LongNames) return kLfnMissing;
  if (fsNameSize > 3) memcpy(fsName, "MEM", 4);
  *flags = 0x4003;
  *maxName = 255;
  *maxPath = 260;
  return 0;
}

uint16_t ShortName(const char* name, char* result, uint16_t capacity) {
  Record(MemoryCall::kShortName, name);
  if (name[0] == 0 || Files.count(name) == 0) return kHostFileNotFound;
  if (strlen(name) >= capacity) return kHostPathNotFound;
  strcpy(result, name);
  return 0;
}

uint16_t Delete(const char* name) { return Files.erase(name) != 0 ? 0 : kHostFileNotFound; }

uint16_t Rename(const char* from, const char* to) {
  Record(MemoryCall::kRename, from, to);
  if (Files.count(from) == 0 || !Plain(to)) return kHostFileNotFound;
  std::string moved = Files[from];
  Files.erase(from);
  Files[to] = moved;
  return 0;
}

// Only a file the rename would replace is compared: one that stands under a
// plain name, and not the output itself.
uint16_t OpenCompared(HostHandle h, const char* name, HostHandle* target) {
  Handle* handle = Find(h);
  if (handle == nullptr) return kHostBadHandle;
  if (Files.count(name) == 0 || !Plain(name) || handle->name == name) return kHostFileNotFound;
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

const std::string kMemoryDraftName("\0draft", 6);

std::map<std::string, std::string>& MemoryFiles() { return Files; }

std::vector<int>& MemoryWrites(const std::string& name) { return Writes[name]; }

void MemoryHostReset() {
  Files.clear();
  Writes.clear();
  Handles.clear();
  CommandWords = "S.TXT";
  LongNames = false;
  WriteFailures = 0;
  Recording = false;
  Events.clear();
  StandardError.clear();
  DraftLimit = kMaxFileSize;
}

void MemoryCommandTail(const std::string& words) { CommandWords = words; }

void MemoryLongNames(bool offered) { LongNames = offered; }

int MemoryWriteFailures() { return WriteFailures; }

void MemoryRecord(bool on) { Recording = on; }

std::vector<MemoryEvent>& MemoryEvents() { return Events; }

const std::string& MemoryStandardError() { return StandardError; }

void MemoryDraftLimit(size_t bytes) { DraftLimit = bytes; }

int MemoryOpenFiles() {
  int open = 0;
  for (const Handle& h : Handles) open += h.open ? 1 : 0;
  return open;
}
