#include "host/posix/own_files.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include "host/posix/error_code.h"
#include "host/posix/file_kind.h"
#include "host/posix/new_file.h"
#include "host/posix/retry.h"
#include "host/posix/runner.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"

// The new file is made with O_EXCL and O_NOFOLLOW, so that nothing that
// stands under the name is ever opened. What stands there is left alone
// unless it is a stale regular file with one link, which is deleted and the
// create tried once more; a link planted in between makes it fail.
uint16_t PosixCreateOwn(const char* name, bool ownerOnly, HostHandle* handle) {
  PosixOwnFiles& own = PosixState.own;
  auto* slot = own.table.Take(name);
  if (slot == nullptr) return kHostTooManyFiles;
  const mode_t mode = ownerOnly ? kPosixPrivateBits : kPosixNewFileBits;
  // Open for reading too, so that the output can be compared with its target.
  constexpr int kNew = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  struct stat st;
  int fd = PosixOpen(name, kNew, mode);
  if (fd < 0) {
    const uint16_t code = PosixCode(errno);
    if (errno != EEXIST && errno != ELOOP) return code;
    if (Sys.lstat(name, &st) != 0) return errno == ENOENT ? code : PosixCode(errno);
    struct stat folder;
    if (!PosixStaleOwnFile(st) || Sys.fstatat(AT_FDCWD, ".", &folder, 0) != 0 || PosixKeptBySticky(st, folder))
      return kHostAccessDenied;
    if (Sys.unlink(name) != 0 && errno != ENOENT) return PosixCode(errno);
    if ((fd = PosixOpen(name, kNew, mode)) < 0) return PosixCode(errno);
  }
  *handle = fd;
  if (Sys.fstat(fd, &st) == 0) {
    own.table.Keep(slot, name, {st.st_dev, st.st_ino});
    own.lastOpen = true;
    own.lastFd = fd;
    own.last = st;
  }
  return 0;
}

uint16_t PosixRemoveOwn(const char* name) {
  auto* own = PosixState.own.table.Find(name);
  if (own == nullptr) return kHostFileNotFound;
  struct stat st;
  if (Sys.lstat(name, &st) != 0) return PosixCode(errno);
  if (!PosixOwnFile(name, st) || PosixReadOnly(st)) return kHostAccessDenied;
  if (Sys.unlink(name) != 0) return PosixCode(errno);
  own->used = false;
  return 0;
}

bool PosixOwnFile(const char* name, const struct stat& st) {
  const auto* own = PosixState.own.table.Find(name);
  return own != nullptr && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_dev == own->identity.device &&
         st.st_ino == own->identity.inode;
}

bool PosixRunsOwn(const struct stat& st) {
  return PosixState.own.table.Made({st.st_dev, st.st_ino}, [](const PosixFileIdentity& a, const PosixFileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
  });
}

bool PosixLastOwnFile(int fd, struct stat* st) {
  const PosixOwnFiles& own = PosixState.own;
  if (!own.lastOpen || fd != own.lastFd) return false;
  *st = own.last;
  return true;
}

void PosixForgetOwnDescriptor(int fd) {
  PosixOwnFiles& own = PosixState.own;
  if (fd == own.lastFd) own.lastOpen = false;
}

bool PosixStaleOwnFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1 && !PosixReadOnly(st); }

bool PosixKeptBySticky(const struct stat& st, const struct stat& folder) {
  const uid_t me = PosixRunner();
  if ((folder.st_mode & S_ISVTX) == 0 || st.st_uid == me) return false;
  const bool kernelRefuses = me != 0 && folder.st_uid != me;
  return kernelRefuses || (PosixShared(folder) && st.st_uid != folder.st_uid);
}
