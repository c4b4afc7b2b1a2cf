// pelmoran-fault: the tool over a host table whose calls can be made to fail.
// PELMORAN_FAULT holds plans separated by ';', each "op name n how":
//   op    open, openRead, create, createOwn, read, write, writeGathered, copy, close,
//         removeOwn, createDraft, finishDraft, size, holdDirectory, releaseDirectory,
//         lfnVolumeInfo, lfnShortName, lfnDelete, lfnRename, lfnPrepareMove, openCompared
//         or any
//   name  a file name (for lfnRename the new one, for lfnPrepareMove the target,
//         for copy the source), or *
//         for every one
//   n     the n-th matching call fails; with a trailing + every later one too
//   how   error, or short for a read or write that moves half of its bytes
//         (rounded up, so that a short read never reads as the end), or what
//         another program does just before the call goes ahead, which then
//         fails nothing: move:FROM:TO renames FROM to TO, chown:NAME:ID gives
//         NAME to that user and group
// Beneath the host table, the POSIX host's own system calls: op sys.open,
// sys.openat, sys.fstatat, sys.readlinkat, sys.renameat, sys.renameat2, sys.unlinkat,
// sys.read, sys.lseek, sys.write, sys.close, sys.stat, sys.lstat, sys.faccessat, sys.fstat, sys.statx,
// sys.unlink, sys.linkat, sys.dup, sys.fchmod, sys.fchown, sys.flistxattr, sys.listxattrat, sys.fgetxattr,
// sys.fsetxattr, sys.fremovexattr, sys.flock, sys.ftruncate, sys.statfs, sys.fstatfs,
// sys.getcwd, sys.copy_file_range, sys.getdents64, sys.readlink, sys.realpath,
// sys.nanosleep, sys.clock_gettime, sys.time, sys.umask, sys.getpid or
// sys.geteuid, name a path (for a descriptor the path it was opened
// under; for a name in a folder the host holds open, the folder's path and
// the name; an unnamed file is "(unnamed)" in its folder; "-" for a call of
// no file), how error
// (EIO), eintr (EINTR before the call is made), busy (EWOULDBLOCK, as a
// lock another holds answers), partial (a read, a write or
// a kernel copy of half its bytes), declined (EXDEV, as sys.copy_file_range
// answers between two file systems), absent (ENOENT: a look that finds
// nothing, as before another user makes the file), unsupported (EOPNOTSUPP,
// as a file system without unnamed files answers), readonly (EROFS;
// sys.statfs answers a read-only file system instead), immutable (EPERM;
// sys.statx answers a file marked immutable instead), or a move or chown as
// above. sys.umask, sys.getpid and sys.geteuid cannot fail: they are traced,
// and a fault planned for one does nothing. "any" matches the host table's
// ops alone; PELMORAN_TRACE_SYS=1 traces the system calls too.
// PELMORAN_GUIDE_FROM_BIN, when set, has the program look for its guide as
// the POSIX program does, from its own folder, with "." the configured one.
// PELMORAN_TRACE names a file that receives one line "op name" per call;
// PELMORAN_TRACE_OPS, when set, limits it to the ops that begin with one of
// its prefixes, separated by commas.
// PELMORAN_NOLFN=1 takes the long-file-name service away.
// PELMORAN_DELETE_FIRST=1 makes the service's rename one that cannot replace
// a target, as on DOS, so that the old target is deleted before it.
// PELMORAN_VOLUME="flags name" makes the volume query succeed with those
// flags (hex) and that file-system name (none for an empty one).
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <algorithm>
#include <vector>

#include "host/host.h"
#include "host/posix/guide.h"
#include "host/posix/posix_host.h"
#include "host/posix/start.h"
#include "host/posix/syscalls.h"
#include "main/options.h"
#include "run/driver.h"

namespace {

struct Plan {
  std::string op, name;
  long n = 0;
  bool onwards = false;
  bool shortTransfer = false;
  bool interrupted = false;  // eintr
  bool partial = false;
  bool declined = false;  // EXDEV
  bool absent = false;    // ENOENT
  bool readOnly = false;  // EROFS, or a read-only file system
  bool immutable = false;  // EPERM, or a file marked immutable
  bool unsupported = false;  // EOPNOTSUPP
  bool busy = false;  // EWOULDBLOCK
  std::string act, actOn, actWith;  // move or chown, its file and its new name or owner
  long seen = 0;
};

const HostTable& Real = PosixHost;  // the calls that a plan lets through
std::vector<Plan> Plans;
std::map<HostHandle, std::string> Names;
FILE* Trace = nullptr;
std::vector<std::string> TraceOps;  // empty: every op
bool NoLongNames = false;  // the volume query answers that the services are missing
bool ScriptedVolume = false;
uint16_t VolumeFlags = 0;
std::string VolumeName;

enum class Fault { kNone, kError, kShort, kInterrupted, kPartial, kDeclined, kAbsent, kReadOnly, kImmutable,
                   kUnsupported, kBusy };

bool TraceSys = false;
bool InTrace = false;  // the trace's own writes are no calls of the tool

bool Traced(const std::string& op) {
  if (TraceOps.empty()) return true;
  for (const std::string& prefix : TraceOps)
    if (op.rfind(prefix, 0) == 0) return true;
  return false;
}

Fault Ask(const char* op, const std::string& name) {
  const bool sys = std::string(op).rfind("sys.", 0) == 0;
  if (Trace != nullptr && (!sys || TraceSys) && Traced(op)) {
    InTrace = true;
    fprintf(Trace, "%s %s\n", op, name.c_str());
    fflush(Trace);
    InTrace = false;
  }
  Fault fault = Fault::kNone;
  for (Plan& plan : Plans) {
    if (plan.op == "any" ? sys : plan.op != op) continue;
    if (plan.name != "*" && plan.name != name) continue;
    ++plan.seen;
    if (plan.seen != plan.n && !(plan.onwards && plan.seen > plan.n)) continue;
    if (!plan.act.empty()) {
      const uid_t id = static_cast<uid_t>(strtoul(plan.actWith.c_str(), nullptr, 10));
      if (plan.act == "move" ? rename(plan.actOn.c_str(), plan.actWith.c_str()) != 0
                             : chown(plan.actOn.c_str(), id, id) != 0)
        perror(plan.actOn.c_str());
      continue;
    }
    fault = plan.busy            ? Fault::kBusy
            : plan.unsupported   ? Fault::kUnsupported
            : plan.absent        ? Fault::kAbsent
            : plan.readOnly      ? Fault::kReadOnly
            : plan.immutable     ? Fault::kImmutable
            : plan.declined      ? Fault::kDeclined
            : plan.interrupted   ? Fault::kInterrupted
            : plan.partial       ? Fault::kPartial
            : plan.shortTransfer ? Fault::kShort
                                 : Fault::kError;
  }
  return fault;
}

std::string NameOf(HostHandle handle) {
  auto it = Names.find(handle);
  if (it != Names.end()) return it->second;
  if (handle == STDIN_FILENO) return "<stdin>";
  if (handle == STDOUT_FILENO) return "<stdout>";
  return "?";
}

uint16_t Opened(const char* op, uint16_t (*real)(const char*, HostHandle*), const char* name,
                HostHandle* handle) {
  if (Ask(op, name) != Fault::kNone) return kHostFailed;
  uint16_t code = real(name, handle);
  if (code == 0) Names[*handle] = name;
  return code;
}

uint16_t Open(const char* name, HostHandle* h, uint64_t* size, bool* hasSize) {
  if (Ask("open", name) != Fault::kNone) return kHostFailed;
  uint16_t code = Real.open(name, h, size, hasSize);
  if (code == 0) Names[*h] = name;
  return code;
}
uint16_t OpenRead(const char* name, HostHandle* h) { return Opened("openRead", Real.openRead, name, h); }
uint16_t Create(const char* name, bool wait, HostHandle* h) {
  if (Ask("create", name) != Fault::kNone) return kHostFailed;
  uint16_t code = Real.create(name, wait, h);
  if (code == 0) Names[*h] = name;
  return code;
}

uint16_t CreateOwn(const char* name, bool ownerOnly, HostHandle* h) {
  if (Ask("createOwn", name) != Fault::kNone) return kHostFailed;
  uint16_t code = Real.createOwn(name, ownerOnly, h);
  if (code == 0) Names[*h] = name;
  return code;
}

uint16_t Read(HostHandle handle, void* buffer, uint16_t n, uint16_t* got) {
  Fault fault = Ask("read", NameOf(handle));
  if (fault == Fault::kError) return kHostFailed;
  return Real.read(handle, buffer, fault == Fault::kShort ? (n + 1) / 2 : n, got);
}

uint16_t Write(HostHandle handle, const void* buffer, uint16_t n, uint16_t* done) {
  Fault fault = Ask("write", NameOf(handle));
  if (fault == Fault::kError) return kHostFailed;
  return Real.write(handle, buffer, fault == Fault::kShort ? n / 2 : n, done);
}

uint16_t WriteGathered(HostHandle handle, const void* buffer, uint32_t n, uint32_t* done) {
  *done = 0;
  Fault fault = Ask("writeGathered", NameOf(handle));
  if (fault == Fault::kError) return kHostFailed;
  return Real.writeGathered(handle, buffer, fault == Fault::kShort ? n / 2 : n, done);
}

uint16_t Copy(HostHandle from, HostHandle to, uint64_t n, uint64_t* copied) {
  *copied = 0;
  if (Ask("copy", NameOf(from)) != Fault::kNone) return kHostFailed;
  return Real.copy(from, to, n, copied);
}

uint16_t Close(HostHandle handle) {
  Fault fault = Ask("close", NameOf(handle));
  Names.erase(handle);
  uint16_t code = Real.close(handle);  // the descriptor is closed for real all the same
  return fault != Fault::kNone ? kHostFailed : code;
}

uint16_t CreateDraft(const char* name, HostHandle* h) { return Opened("createDraft", Real.createDraft, name, h); }

// A failed finish removes the draft for real, as a finish that fails does.
uint16_t FinishDraft(HostHandle handle, const char* name, bool keep) {
  const bool fails = Ask("finishDraft", name) != Fault::kNone;
  Names.erase(handle);
  const uint16_t code = Real.finishDraft(handle, name, keep && !fails);
  return fails ? kHostFailed : code;
}

uint16_t RemoveOwn(const char* name) {
  if (Ask("removeOwn", name) != Fault::kNone) return kHostFailed;
  return Real.removeOwn(name);
}

// A failed hold leaves the directory unheld, as on a file system without locks.
uint16_t HoldDirectory(bool wait) {
  if (Ask("holdDirectory", ".") != Fault::kNone) return kHostFailed;
  return Real.holdDirectory(wait);
}

uint16_t ReleaseDirectory() {
  Fault fault = Ask("releaseDirectory", ".");
  uint16_t code = Real.releaseDirectory();  // let go for real all the same
  return fault != Fault::kNone ? kHostFailed : code;
}

uint16_t Size(HostHandle handle, uint64_t* size, bool* hasSize) {
  if (Ask("size", NameOf(handle)) != Fault::kNone) return kHostFailed;
  return Real.size(handle, size, hasSize);
}

// A failed long-name service answers access denied, as DOS does.
constexpr uint16_t kLfnDenied = kHostAccessDenied;

uint16_t LfnVolumeInfo(const char* root, char* fsName, uint16_t size, uint16_t* flags, uint16_t* maxName,
                       uint16_t* maxPath) {
  if (Ask("lfnVolumeInfo", root) != Fault::kNone) return kLfnDenied;
  if (NoLongNames) return kLfnMissing;
  if (ScriptedVolume) {
    snprintf(fsName, size, "%s", VolumeName.c_str());
    *flags = VolumeFlags;
    return 0;
  }
  return Real.lfnVolumeInfo(root, fsName, size, flags, maxName, maxPath);
}

uint16_t LfnShortName(const char* name, char* result, uint16_t capacity) {
  if (Ask("lfnShortName", name) != Fault::kNone) return kLfnDenied;
  return Real.lfnShortName(name, result, capacity);
}

uint16_t LfnDelete(const char* name) {
  if (Ask("lfnDelete", name) != Fault::kNone) return kLfnDenied;
  return Real.lfnDelete(name);
}

uint16_t LfnRename(const char* from, const char* to) {
  if (Ask("lfnRename", to) != Fault::kNone) return kLfnDenied;
  return Real.lfnRename(from, to);
}

uint16_t LfnPrepareMove(HostHandle handle, const char* target) {
  if (Ask("lfnPrepareMove", target) != Fault::kNone) return kLfnDenied;
  return Real.lfnPrepareMove(handle, target);
}

uint16_t OpenCompared(HostHandle handle, const char* name, HostHandle* target) {
  if (Ask("openCompared", name) != Fault::kNone) return kHostFailed;
  const uint16_t code = Real.openCompared(handle, name, target);
  if (code == 0) Names[*target] = name;
  return code;
}

// The POSIX host's system calls, each asked first.
PosixSyscalls RealSys;
std::map<int, std::string> SysNames;

std::string SysName(int fd) {
  auto it = SysNames.find(fd);
  return it != SysNames.end() ? it->second : NameOf(fd);
}

// Sets errno for a fault that fails the call; false when the call goes ahead.
bool Fails(Fault fault) {
  if (fault == Fault::kInterrupted) return errno = EINTR, true;
  if (fault == Fault::kError) return errno = EIO, true;
  if (fault == Fault::kDeclined) return errno = EXDEV, true;
  if (fault == Fault::kAbsent) return errno = ENOENT, true;
  if (fault == Fault::kReadOnly) return errno = EROFS, true;
  if (fault == Fault::kImmutable) return errno = EPERM, true;
  if (fault == Fault::kUnsupported) return errno = EOPNOTSUPP, true;
  if (fault == Fault::kBusy) return errno = EWOULDBLOCK, true;
  return false;
}

// The bytes a call that goes ahead may move: half of them for a partial one.
size_t Moved(Fault fault, size_t n) { return fault == Fault::kPartial && n > 1 ? n / 2 : n; }

// Fails the call as asked: -1 with errno set, or 0 when it goes ahead.
int Refused(const char* op, const std::string& name) {
  if (InTrace) return 0;
  return Fails(Ask(op, name)) ? -1 : 0;
}

int SysOpen(const char* name, int flags, mode_t mode) {
  if (Refused("sys.open", name) != 0) return -1;
  int fd = RealSys.open(name, flags, mode);
  if (fd >= 0) SysNames[fd] = name;
  return fd;
}

// A name in a folder the host holds open, as the path of the folder and the name.
std::string AtName(int folder, const char* name) {
  if (folder == AT_FDCWD || name[0] == '/') return name;
  const std::string base = SysName(folder);
  if (base == ".") return name;
  return base.back() == '/' ? base + name : base + "/" + name;
}

int SysOpenat(int folder, const char* name, int flags, mode_t mode) {
  const std::string path = AtName(folder, (flags & O_TMPFILE) == O_TMPFILE ? "(unnamed)" : name);
  if (Refused("sys.openat", path) != 0) return -1;
  int fd = RealSys.openat(folder, name, flags, mode);
  if (fd >= 0) SysNames[fd] = path;
  return fd;
}
int SysFstatat(int folder, const char* name, struct stat* st, int flags) {
  return Refused("sys.fstatat", AtName(folder, name)) ? -1 : RealSys.fstatat(folder, name, st, flags);
}
ssize_t SysReadlinkat(int folder, const char* name, char* buffer, size_t n) {
  return Refused("sys.readlinkat", AtName(folder, name)) ? -1 : RealSys.readlinkat(folder, name, buffer, n);
}
int SysRenameat(int fromFolder, const char* from, int toFolder, const char* to) {
  return Refused("sys.renameat", AtName(toFolder, to)) ? -1 : RealSys.renameat(fromFolder, from, toFolder, to);
}
int SysRenameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  return Refused("sys.renameat2", AtName(toFolder, to)) ? -1 : RealSys.renameat2(fromFolder, from, toFolder, to, flags);
}
int SysUnlinkat(int folder, const char* name, int flags) {
  return Refused("sys.unlinkat", AtName(folder, name)) ? -1 : RealSys.unlinkat(folder, name, flags);
}

ssize_t SysRead(int fd, void* buffer, size_t n) {
  if (InTrace) return RealSys.read(fd, buffer, n);
  const Fault fault = Ask("sys.read", SysName(fd));
  return Fails(fault) ? -1 : RealSys.read(fd, buffer, Moved(fault, n));
}

off_t SysLseek(int fd, off_t offset, int whence) {
  return Refused("sys.lseek", SysName(fd)) ? -1 : RealSys.lseek(fd, offset, whence);
}

ssize_t SysWrite(int fd, const void* buffer, size_t n) {
  if (InTrace) return RealSys.write(fd, buffer, n);
  const Fault fault = Ask("sys.write", SysName(fd));
  return Fails(fault) ? -1 : RealSys.write(fd, buffer, Moved(fault, n));
}

// A faked failure of close still closes, as the system's close does.
int SysClose(int fd) {
  std::string name = SysName(fd);
  SysNames.erase(fd);
  int refused = Refused("sys.close", name);
  int closed = RealSys.close(fd);
  return refused != 0 ? -1 : closed;
}

int SysStat(const char* name, struct stat* st) { return Refused("sys.stat", name) ? -1 : RealSys.stat(name, st); }
int SysLstat(const char* name, struct stat* st) {
  return Refused("sys.lstat", name) ? -1 : RealSys.lstat(name, st);
}
int SysFaccessat(int folder, const char* name, int mode, int flags) {
  return Refused("sys.faccessat", AtName(folder, name)) ? -1 : RealSys.faccessat(folder, name, mode, flags);
}
int SysFstat(int fd, struct stat* st) { return Refused("sys.fstat", SysName(fd)) ? -1 : RealSys.fstat(fd, st); }
int SysUnlink(const char* name) { return Refused("sys.unlink", name) ? -1 : RealSys.unlink(name); }
int SysFchmod(int fd, mode_t mode) { return Refused("sys.fchmod", SysName(fd)) ? -1 : RealSys.fchmod(fd, mode); }
int SysFchown(int fd, uid_t owner, gid_t group) {
  return Refused("sys.fchown", SysName(fd)) ? -1 : RealSys.fchown(fd, owner, group);
}
ssize_t SysListxattrat(int folder, const char* name, char* names, size_t n) {
  return Refused("sys.listxattrat", AtName(folder, name)) ? -1 : RealSys.listxattrat(folder, name, names, n);
}

ssize_t SysFlistxattr(int fd, char* names, size_t n) {
  return Refused("sys.flistxattr", SysName(fd)) ? -1 : RealSys.flistxattr(fd, names, n);
}
ssize_t SysFgetxattr(int fd, const char* name, void* value, size_t n) {
  return Refused("sys.fgetxattr", SysName(fd)) ? -1 : RealSys.fgetxattr(fd, name, value, n);
}
int SysFsetxattr(int fd, const char* name, const void* value, size_t n, int flags) {
  return Refused("sys.fsetxattr", SysName(fd)) ? -1 : RealSys.fsetxattr(fd, name, value, n, flags);
}
int SysFlock(int fd, int how) { return Refused("sys.flock", SysName(fd)) ? -1 : RealSys.flock(fd, how); }
int SysFtruncate(int fd, off_t length) {
  return Refused("sys.ftruncate", SysName(fd)) ? -1 : RealSys.ftruncate(fd, length);
}
// A look at a name that answers what a real one would on a read-only file
// system or for an immutable file, where the fault asks for it.
int SysStatfs(const char* name, struct statfs* fs) {
  if (InTrace) return RealSys.statfs(name, fs);
  const Fault fault = Ask("sys.statfs", name);
  if (fault != Fault::kReadOnly && Fails(fault)) return -1;
  const int done = RealSys.statfs(name, fs);
  if (done == 0 && fault == Fault::kReadOnly) fs->f_flags |= ST_RDONLY;
  return done;
}
int SysStatx(int folder, const char* name, int flags, unsigned mask, struct statx* st) {
  const Fault fault = Ask("sys.statx", AtName(folder, name));
  if (fault != Fault::kImmutable && Fails(fault)) return -1;
  const int done = RealSys.statx(folder, name, flags, mask, st);
  if (done == 0 && fault == Fault::kImmutable) {
    st->stx_attributes |= STATX_ATTR_IMMUTABLE;
    st->stx_attributes_mask |= STATX_ATTR_IMMUTABLE;
  }
  return done;
}
char* SysGetcwd(char* buffer, size_t n) { return Refused("sys.getcwd", ".") ? nullptr : RealSys.getcwd(buffer, n); }
ssize_t SysCopyFileRange(int from, off_t* fromOffset, int to, off_t* toOffset, size_t n, unsigned flags) {
  const Fault fault = Ask("sys.copy_file_range", SysName(from));
  return Fails(fault) ? -1 : RealSys.copy_file_range(from, fromOffset, to, toOffset, Moved(fault, n), flags);
}

int SysFstatfs(int fd, struct statfs* fs) { return Refused("sys.fstatfs", SysName(fd)) ? -1 : RealSys.fstatfs(fd, fs); }
int SysFremovexattr(int fd, const char* name) {
  return Refused("sys.fremovexattr", SysName(fd)) ? -1 : RealSys.fremovexattr(fd, name);
}
ssize_t SysGetdents64(int fd, void* entries, size_t n) {
  return Refused("sys.getdents64", SysName(fd)) ? -1 : RealSys.getdents64(fd, entries, n);
}
ssize_t SysReadlink(const char* name, char* buffer, size_t n) {
  return Refused("sys.readlink", name) ? -1 : RealSys.readlink(name, buffer, n);
}
char* SysRealpath(const char* name, char* resolved) {
  return Refused("sys.realpath", name) ? nullptr : RealSys.realpath(name, resolved);
}
int SysNanosleep(const struct timespec* pause, struct timespec* left) {
  return Refused("sys.nanosleep", "-") ? -1 : RealSys.nanosleep(pause, left);
}
int SysClockGettime(clockid_t clock, struct timespec* now) {
  return Refused("sys.clock_gettime", "-") ? -1 : RealSys.clock_gettime(clock, now);
}
time_t SysTime(time_t* now) { return Refused("sys.time", "-") ? static_cast<time_t>(-1) : RealSys.time(now); }
// What cannot fail is only traced.
mode_t SysUmask(mode_t mask) {
  Refused("sys.umask", "-");
  return RealSys.umask(mask);
}
pid_t SysGetpid() {
  Refused("sys.getpid", "-");
  return RealSys.getpid();
}
uid_t SysGeteuid() {
  Refused("sys.geteuid", "-");
  return RealSys.geteuid();
}

// A second descriptor of an open file is named after the first, as held.
int SysDup(int fd) {
  const std::string name = SysName(fd) + " (held)";
  if (Refused("sys.dup", name) != 0) return -1;
  const int copy = RealSys.dup(fd);
  if (copy >= 0) SysNames[copy] = name;
  return copy;
}

int SysLinkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  return Refused("sys.linkat", AtName(toFolder, to)) ? -1 : RealSys.linkat(fromFolder, from, toFolder, to, flags);
}

void InstallSyscalls() {
  RealSys = Sys;
  Sys = PosixSyscalls{
      .open = SysOpen,
      .openat = SysOpenat,
      .fstatat = SysFstatat,
      .readlinkat = SysReadlinkat,
      .renameat = SysRenameat,
      .renameat2 = SysRenameat2,
      .unlinkat = SysUnlinkat,
      .read = SysRead,
      .lseek = SysLseek,
      .write = SysWrite,
      .close = SysClose,
      .stat = SysStat,
      .lstat = SysLstat,
      .faccessat = SysFaccessat,
      .fstat = SysFstat,
      .statx = SysStatx,
      .unlink = SysUnlink,
      .linkat = SysLinkat,
      .dup = SysDup,
      .fchmod = SysFchmod,
      .fchown = SysFchown,
      .flistxattr = SysFlistxattr,
      .listxattrat = SysListxattrat,
      .fgetxattr = SysFgetxattr,
      .fsetxattr = SysFsetxattr,
      .fremovexattr = SysFremovexattr,
      .flock = SysFlock,
      .ftruncate = SysFtruncate,
      .statfs = SysStatfs,
      .fstatfs = SysFstatfs,
      .getcwd = SysGetcwd,
      .copy_file_range = SysCopyFileRange,
      .getdents64 = SysGetdents64,
      .readlink = SysReadlink,
      .realpath = SysRealpath,
      .nanosleep = SysNanosleep,
      .clock_gettime = SysClockGettime,
      .execv = ::execv,
      .umask = SysUmask,
      .getpid = SysGetpid,
      .geteuid = SysGeteuid,
      .time = SysTime,
  };
}

void ReadPlans(const char* text) {
  std::stringstream all(text);
  std::string one;
  while (std::getline(all, one, ';')) {
    std::stringstream words(one);
    Plan plan;
    std::string n, how;
    if (!(words >> plan.op >> plan.name >> n >> how)) continue;
    plan.onwards = !n.empty() && n.back() == '+';
    plan.n = strtol(n.c_str(), nullptr, 10);
    plan.shortTransfer = how == "short";
    plan.interrupted = how == "eintr";
    plan.partial = how == "partial";
    plan.declined = how == "declined";
    plan.absent = how == "absent";
    plan.readOnly = how == "readonly";
    plan.immutable = how == "immutable";
    plan.unsupported = how == "unsupported";
    plan.busy = how == "busy";
    if (how.rfind("move:", 0) == 0 || how.rfind("chown:", 0) == 0) {
      const size_t first = how.find(':'), second = how.find(':', first + 1);
      plan.act = how.substr(0, first);
      plan.actOn = how.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      plan.actWith = second == std::string::npos ? "" : how.substr(second + 1);
    }
    Plans.push_back(plan);
  }
}

}  // namespace

int main(int argc, char** argv) {
  PosixHostStart(argc, argv);
  // The tool runs over a copy of the POSIX host's table whose calls go
  // through the plans first.
  HostTable faulty = Real;
  if (const char* nolfn = getenv("PELMORAN_NOLFN"); nolfn != nullptr && strcmp(nolfn, "1") == 0)
    NoLongNames = true;
  if (const char* plans = getenv("PELMORAN_FAULT")) ReadPlans(plans);
  if (const char* first = getenv("PELMORAN_DELETE_FIRST"); first != nullptr && strcmp(first, "1") == 0)
    faulty.renameReplaces = false;
  if (const char* trace = getenv("PELMORAN_TRACE")) Trace = fopen(trace, "a");
  if (const char* ops = getenv("PELMORAN_TRACE_OPS")) {
    std::string list = ops;
    for (size_t start = 0; start <= list.size();) {
      const size_t comma = std::min(list.find(',', start), list.size());
      TraceOps.push_back(list.substr(start, comma - start));
      start = comma + 1;
    }
  }
  if (const char* sys = getenv("PELMORAN_TRACE_SYS"); sys != nullptr && strcmp(sys, "1") == 0) TraceSys = true;
  InstallSyscalls();
  if (const char* volume = getenv("PELMORAN_VOLUME")) {
    std::stringstream words(volume);
    std::string flags;
    words >> flags >> VolumeName;
    VolumeFlags = static_cast<uint16_t>(strtoul(flags.c_str(), nullptr, 16));
    ScriptedVolume = true;
  }
  faulty.open = Open;
  faulty.openRead = OpenRead;
  faulty.create = Create;
  faulty.read = Read;
  faulty.write = Write;
  faulty.writeGathered = WriteGathered;
  faulty.copy = Copy;
  faulty.close = Close;
  faulty.createOwn = CreateOwn;
  faulty.removeOwn = RemoveOwn;
  faulty.createDraft = CreateDraft;
  faulty.finishDraft = FinishDraft;
  faulty.holdDirectory = HoldDirectory;
  faulty.releaseDirectory = ReleaseDirectory;
  faulty.size = Size;
  faulty.lfnVolumeInfo = LfnVolumeInfo;
  faulty.lfnShortName = LfnShortName;
  faulty.lfnDelete = LfnDelete;
  faulty.lfnRename = LfnRename;
  if (Real.lfnPrepareMove != nullptr) faulty.lfnPrepareMove = LfnPrepareMove;
  if (Real.openCompared != nullptr) faulty.openCompared = OpenCompared;
  const char* fromBin = getenv("PELMORAN_GUIDE_FROM_BIN");
  return AnswerCommandLine(faulty, "\n", fromBin != nullptr ? PosixGuideFolder(fromBin, PELMORAN_DOCDIR) : PELMORAN_DOCDIR,
                           nullptr);
}
