// The host table on DOS, over INT 21h. The long-file-name services are the
// real INT 21h functions: on a system without them they come back with carry
// set and the tool runs in normal mode.
#include "host/dos/host.h"
#include "host/dos/int21.h"
#include "host/host.h"

// The command tail in the PSP, at offset 80h: its length, then its text.
extern "C" const uint8_t __psp_tail[];

namespace {

uint16_t Call(DosRegs& r) { return Int21(r) ? (r.ax != 0 ? r.ax : 1) : 0; }

// A call that opens or creates a file hands back its handle in AX.
uint16_t CallForHandle(uint16_t ax, uint16_t cx, const char* name, HostHandle* handle) {
  DosRegs r;
  r.ax = ax;
  r.cx = cx;
  r.dx = Offset(name);
  uint16_t code = Call(r);
  if (code == 0) *handle = r.ax;
  return code;
}

uint16_t OpenMode(const char* name, uint16_t mode, HostHandle* handle) {
  return CallForHandle(static_cast<uint16_t>(0x3D00 | mode), 0, name, handle);
}

uint16_t OpenRead(const char* name, HostHandle* handle) { return OpenMode(name, 0x00, handle); }

uint16_t Create(const char* name, bool, HostHandle* handle) {  // DOS holds no file for another
  return CallForHandle(0x3C00, 0, name, handle);  // CX = 0: normal attributes
}

// Reads or writes: AX comes back with the number of bytes moved.
uint16_t Transfer(uint16_t ax, HostHandle handle, const void* buffer, uint16_t n, uint16_t* moved) {
  DosRegs r;
  r.ax = ax;
  r.bx = static_cast<uint16_t>(handle);
  r.cx = n;
  r.dx = Offset(buffer);
  uint16_t code = Call(r);
  *moved = code == 0 ? r.ax : 0;
  return code;
}

uint16_t Read(HostHandle handle, void* buffer, uint16_t n, uint16_t* got) {
  return Transfer(0x3F00, handle, buffer, n, got);
}

uint16_t Write(HostHandle handle, const void* buffer, uint16_t n, uint16_t* done) {
  *done = 0;
  if (n == 0) return 0;  // a write of no byte would truncate the file
  return Transfer(0x4000, handle, buffer, n, done);
}

uint16_t Close(HostHandle handle) {
  DosRegs r;
  r.ax = 0x3E00;
  r.bx = static_cast<uint16_t>(handle);
  return Call(r);
}

// DOS has no links: the tool's own files are created and deleted as any other.
uint16_t CreateOwn(const char* name, bool, HostHandle* handle) { return Create(name, true, handle); }

uint16_t RemoveOwn(const char* name) {
  DosRegs r;
  r.ax = 0x4100;
  r.dx = Offset(name);
  return Call(r);
}

// Moves the file pointer; the new position comes back in DX:AX.
uint16_t Seek(HostHandle handle, uint8_t how, uint32_t to, uint32_t* at) {
  DosRegs r;
  r.ax = static_cast<uint16_t>(0x4200 | how);
  r.bx = static_cast<uint16_t>(handle);
  r.cx = static_cast<uint16_t>(to >> 16);
  r.dx = static_cast<uint16_t>(to);
  uint16_t code = Call(r);
  *at = (static_cast<uint32_t>(r.dx) << 16) | r.ax;
  return code;
}

uint16_t Size(HostHandle handle, uint64_t* size, bool* hasSize) {
  *size = 0;
  *hasSize = false;
  DosRegs r;
  r.ax = 0x4400;  // device information: bit 7 marks a device, which has no size
  r.bx = static_cast<uint16_t>(handle);
  if (uint16_t code = Call(r)) return code;
  if ((r.dx & 0x80) != 0) return 0;
  uint32_t here = 0, end = 0, back = 0;
  if (uint16_t code = Seek(handle, 1, 0, &here)) return code;
  if (uint16_t code = Seek(handle, 2, 0, &end)) return code;
  if (uint16_t code = Seek(handle, 0, here, &back)) return code;
  *size = end;
  *hasSize = true;
  return 0;
}

uint16_t Open(const char* name, HostHandle* handle, uint64_t* size, bool* hasSize) {
  if (uint16_t code = OpenMode(name, 0x02, handle)) return code;
  if (Size(*handle, size, hasSize) != 0) *hasSize = false;
  return 0;
}

// The attributes of a name: 01h read-only, 10h a directory. A device name
// answers with its own attributes; nothing else stands under a DOS name.
uint16_t LookUp(const char* name, HostEntry* entry) {
  DosRegs r;
  r.ax = 0x4300;
  r.dx = Offset(name);
  if (uint16_t code = Call(r)) return code;
  if ((r.cx & 0x10) != 0)
    *entry = HostEntry::kDirectory;
  else
    *entry = (r.cx & 0x01) != 0 ? HostEntry::kReadOnlyFile : HostEntry::kFile;
  return 0;
}

// DOS names do not tell letter case.
uint16_t OtherCase(const char*, char*, uint16_t) { return kHostFileNotFound; }

// The tail stands in the program segment prefix, its length first.
uint16_t CommandTail(const char** text, uint32_t* length, bool* cut) {
  *text = reinterpret_cast<const char*>(__psp_tail + 1);
  *length = __psp_tail[0];
  *cut = false;
  return 0;
}

uint16_t CurrentDir(char* buffer, uint16_t capacity, uint16_t* length) {
  char path[64];
  DosRegs r;
  r.ax = 0x1900;
  Int21(r);
  const char drive = static_cast<char>('A' + (r.ax & 0xFF));
  r = DosRegs{};
  r.ax = 0x4700;
  r.dx = 0;  // the current drive
  r.si = Offset(path);
  if (uint16_t code = Call(r)) return code;
  uint16_t n = 0;
  buffer[n++] = drive;
  buffer[n++] = ':';
  buffer[n++] = '\\';
  for (const char* p = path; *p != 0 && n < capacity; ++p) buffer[n++] = *p;
  *length = n;
  return 0;
}

// The long-file-name functions of INT 21h (AX = 71xxh). Carry is set before
// the call, so a DOS without them, which returns without touching it, has
// failed; with AX left at 0 that reads as the services missing.
uint16_t LfnResult(bool carry, const DosRegs& r) {
  if (!carry) return 0;
  return r.ax != 0 ? r.ax : kLfnMissing;
}

uint16_t LfnVolumeInfo(const char* rootName, char* fsName, uint16_t fsNameSize, uint16_t* flags,
                       uint16_t* maxNameLength, uint16_t* maxPathLength) {
  DosRegs r;
  r.ax = 0x71A0;
  r.dx = Offset(rootName);
  r.di = Offset(fsName);
  r.cx = fsNameSize;
  const bool carry = Int21(r);
  *flags = r.bx;
  *maxNameLength = r.cx;
  *maxPathLength = r.dx;
  return LfnResult(carry, r);
}

// A short path on DOS is at most 67 bytes and its zero byte.
uint16_t LfnShortName(const char* longName, char* result, uint16_t capacity) {
  constexpr uint16_t kShortPathRoom = 68;
  if (capacity < kShortPathRoom) return kHostPathNotFound;
  DosRegs r;
  r.ax = 0x7160;
  r.cx = 0x0001;  // CL = 1: the short path
  r.si = Offset(longName);
  r.di = Offset(result);
  const bool carry = Int21(r);
  return LfnResult(carry, r);
}

uint16_t LfnDelete(const char* name) {
  DosRegs r;
  r.ax = 0x7141;
  r.dx = Offset(name);
  r.si = 0;  // no wildcards, search attributes ignored
  const bool carry = Int21(r);
  return LfnResult(carry, r);
}

uint16_t LfnRename(const char* oldName, const char* newName) {
  DosRegs r;
  r.ax = 0x7156;
  r.dx = Offset(oldName);
  r.di = Offset(newName);
  const bool carry = Int21(r);
  return LfnResult(carry, r);
}

void Exit(int status) {
  DosRegs r;
  r.ax = static_cast<uint16_t>(0x4C00 | (status & 0xFF));
  Int21(r);
  for (;;) {
  }
}

// One program runs at a time: there is no other run to keep away.
uint16_t NoDirectoryLock(bool) { return 0; }
uint16_t NoDirectoryRelease() { return 0; }

}  // namespace

const HostTable DosHost = {
    .open = Open,
    .openRead = OpenRead,
    .create = Create,
    .createOwn = CreateOwn,
    .read = Read,
    .write = Write,
    .gatherArea = nullptr,  // every block is written on its own
    .gatherSize = 0,
    .writeGathered = nullptr,
    .readArea = nullptr,
    .readSize = 0,
    .close = Close,
    .removeOwn = RemoveOwn,
    .createDraft = nullptr,
    .finishDraft = nullptr,
    .copy = nullptr,  // the system copies block by block, 4096 bytes a time
    .size = Size,
    .lookUp = LookUp,
    .ownBlocked = nullptr,  // the DOS program has no checker
    .othersTarget = nullptr,
    .identify = nullptr,
    .otherCase = OtherCase,
    .mayAccess = nullptr,
    .commandTail = CommandTail,
    .wordWithBlank = nullptr,
    .currentDir = CurrentDir,
    .holdDirectory = NoDirectoryLock,
    .releaseDirectory = NoDirectoryRelease,
    .lfnVolumeInfo = LfnVolumeInfo,
    .lfnShortName = LfnShortName,
    .lfnDelete = LfnDelete,
    .lfnRename = LfnRename,
    .lfnPrepareMove = nullptr,
    .openCompared = nullptr,
    .renameReplaces = false,  // DOS refuses to rename onto an existing file
    .directorySeparator = '\\',
    .milliseconds = nullptr,  // each dot is written at once
    .language = nullptr,      // the DOS program has no options and no checker
    .exit = Exit,
    .standardInput = 0,
    .standardOutput = 1,
    .standardError = 2,
};
