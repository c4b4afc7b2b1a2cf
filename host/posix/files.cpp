#include "host/posix/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

#include "host/posix/error_code.h"
#include "host/posix/file_kind.h"
#include "host/posix/new_file.h"
#include "host/posix/output_move.h"
#include "host/posix/own_files.h"
#include "host/posix/retry.h"
#include "host/posix/runner.h"
#include "host/posix/syscalls.h"
#include "host/posix/walk.h"

namespace {

// An existing file without a single write permission bit.
bool ReadOnly(const char* name) {
  struct stat st;
  return Sys.stat(name, &st) == 0 && PosixReadOnly(st);
}

uint16_t OpenWith(const char* name, int flags, HostHandle* handle) {
  int fd = PosixOpen(name, flags, 0);
  if (fd < 0) return PosixCode(errno);
  *handle = fd;
  return 0;
}

// A directory opens for reading on POSIX; the file services of the system
// refuse it, as they refuse it for reading and writing. A disk is no file
// either: a block device is refused as a source and as a target. *st is
// what the open file is; a file that cannot be looked at has no size.
uint16_t OpenLooked(const char* name, HostHandle* handle, struct stat* st) {
  if (uint16_t code = OpenWith(name, O_RDONLY, handle)) return code;
  if (Sys.fstat(*handle, st) != 0) {
    st->st_mode = 0;
    return 0;
  }
  if (S_ISDIR(st->st_mode) || S_ISBLK(st->st_mode)) {
    Sys.close(*handle);
    return kHostAccessDenied;
  }
  return 0;
}

// The kernel's own files (processes, devices, settings) are made as they are
// read, and all say they are empty.
bool PseudoFile(int fd) {
  constexpr unsigned long kPseudo[] = {0x9FA0 /* proc */, 0x62656572 /* sysfs */, 0x64626720 /* debugfs */,
                                       0x74726163 /* tracefs */, 0x73636673 /* securityfs */,
                                       0x63677270 /* cgroup2 */, 0x27E0EB /* cgroup */, 0x62656570 /* configfs */};
  struct statfs fs;
  if (Sys.fstatfs(fd, &fs) != 0) return false;
  for (unsigned long type : kPseudo)
    if (static_cast<unsigned long>(fs.f_type) == type) return true;
  return false;
}

// A regular file has a size. A pseudo file is read to its end, as a pipe is;
// it is never an output of the run, which could grow while it is read.
void SizeOf(int fd, const struct stat& st, uint64_t* size, bool* hasSize) {
  *hasSize = S_ISREG(st.st_mode) && !(st.st_size == 0 && PseudoFile(fd));
  *size = *hasSize ? static_cast<uint64_t>(st.st_size) : 0;
}
// A lock can outlive for a moment the close of the file that held it, while
// another process still holds a reference to the closed file (one that reads
// /proc, say): a lock that goes within some 50 ms is waited for without a
// word, and only a longer one is told.
constexpr int kBriefHoldTries = 50;

void PauseBriefly() {
  const timespec pause = {0, 1000000};  // a millisecond
  Sys.nanosleep(&pause, nullptr);
}

// A plain name in the current folder is first made new with O_EXCL: where
// nothing stands under it, the file is the run's own at once, and the walk
// has nothing to look at. Whatever stands there, and any failure, takes the
// walk.
bool MadeNew(const char* name, int* fd) {
  if (!PosixPlainName(name)) return false;
  *fd = PosixOpen(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, kPosixNewFileBits);
  return *fd >= 0;
}

// Opens the target where the walk through the kernel found it.
uint16_t OpenTarget(const char* name, PosixPlace* place, int* fd) {
  if (uint16_t code = PosixWalk(name, place)) return code;
  if ((place->exists && (PosixReadOnly(place->st) || PosixRunsOwn(place->st))) || PosixOthersFile(place)) {
    PosixLeave(place);
    return kHostAccessDenied;
  }
  const int flags = O_WRONLY | O_CREAT | (place->kernelsLink ? 0 : O_NOFOLLOW) | O_NOCTTY | O_CLOEXEC;
  *fd = PosixRetried([&] { return Sys.openat(place->folder, place->last, flags, kPosixNewFileBits); });
  if (*fd < 0) {
    const int error = errno;
    PosixLeave(place);
    return PosixCode(error);
  }
  return 0;
}

}  // namespace

uint16_t PosixOpenRead(const char* name, HostHandle* handle) {
  struct stat st;
  return OpenLooked(name, handle, &st);
}

// A read-only file is refused as the system refuses it, before it is
// opened, so that a read-only FIFO is refused at once; what passes is opened
// for reading only: a FIFO then ends when its writer closes it.
uint16_t PosixOpenSource(const char* name, HostHandle* handle, uint64_t* size, bool* hasSize) {
  if (ReadOnly(name)) return kHostAccessDenied;
  struct stat st;
  if (uint16_t code = OpenLooked(name, handle, &st)) return code;
  SizeOf(*handle, st, size, hasSize);
  return 0;
}

// The target is held while the command writes it: it is opened without
// truncating, locked, and only then emptied, so that runs in other folders
// that write the same file take turns instead of mixing their bytes. A block
// device is refused after the open and before any byte moves. Where the file
// system has no locks the run goes on unguarded, as it does for its folder.
uint16_t PosixCreate(const char* name, bool wait, HostHandle* handle) {
  PosixPlace place;
  int fd = -1;
  if (!MadeNew(name, &fd))
    if (uint16_t code = OpenTarget(name, &place, &fd)) return code;
  int tries = 0;
  while (PosixRetried([&] { return Sys.flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)); }) != 0) {
    if (errno != EWOULDBLOCK) break;  // a file system without locks: the run goes on unguarded
    if (++tries < kBriefHoldTries) {
      PauseBriefly();
      continue;
    }
    PosixLeave(&place);
    Sys.close(fd);
    return kHostLockViolation;
  }
  // Looked at once the file is held: what another run wrote before is
  // emptied. A file that another user made at the name after the walk found
  // it free is hers all the same, and gets no byte.
  struct stat st;
  if (Sys.fstat(fd, &st) != 0) st.st_mode = S_IFREG, st.st_size = 1, st.st_uid = PosixRunner();
  place.exists = true;
  place.st = st;
  const bool others = PosixOthersFile(&place);
  PosixLeave(&place);
  if (S_ISBLK(st.st_mode) || others) {
    Sys.close(fd);
    return kHostAccessDenied;
  }
  if (S_ISREG(st.st_mode) && st.st_size != 0 && Sys.ftruncate(fd, 0) != 0) {
    const int failure = errno;
    Sys.close(fd);
    return PosixCode(failure);
  }
  *handle = fd;
  return 0;
}

uint16_t PosixRead(HostHandle handle, void* buffer, uint16_t n, uint16_t* got) {
  const ssize_t r = PosixRetried([&] { return Sys.read(handle, buffer, n); });
  *got = r > 0 ? static_cast<uint16_t>(r) : 0;
  return r < 0 ? PosixCode(errno) : 0;
}

// Writes all n bytes; a failure after some bytes went out is a short write.
uint16_t PosixWriteGathered(HostHandle handle, const void* buffer, uint32_t n, uint32_t* done) {
  const size_t written = PosixWriteAll(handle, buffer, n);
  *done = static_cast<uint32_t>(written);
  if (written == 0 && n > 0 && errno != 0) return PosixCode(errno);
  return 0;
}

uint16_t PosixWrite(HostHandle handle, const void* buffer, uint16_t n, uint16_t* done) {
  uint32_t written = 0;
  const uint16_t code = PosixWriteGathered(handle, buffer, n, &written);
  *done = static_cast<uint16_t>(written);
  return code;
}

uint16_t PosixClose(HostHandle handle) {
  PosixForgetOwnDescriptor(handle);
  PosixOutputClosed(handle);
  // The descriptor is gone after close, also when close reports EINTR.
  if (Sys.close(handle) != 0 && errno != EINTR) return PosixCode(errno);
  return 0;
}

uint16_t PosixSize(HostHandle handle, uint64_t* size, bool* hasSize) {
  struct stat st;
  *size = 0;
  *hasSize = false;
  if (Sys.fstat(handle, &st) != 0) return PosixCode(errno);
  SizeOf(handle, st, size, hasSize);
  return 0;
}

