#include "host/posix/own_files.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include "host/own_files.h"
#include "host/posix/error_code.h"
#include "host/posix/file_kind.h"
#include "host/posix/new_file.h"
#include "host/posix/retry.h"
#include "host/posix/runner.h"
#include "host/posix/syscalls.h"

namespace {

// A file of the run's own, by its device and inode; names are whole bytes.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};
bool SameName(const char* a, const char* b) { return strcmp(a, b) == 0; }
OwnFileTable<FileIdentity, SameName> OwnFiles;

// The file createOwn made last, as it stood then, while it is open.
struct LastOwnFile {
  int fd = -1;
  struct stat st;
};
LastOwnFile LastOwn;

}  // namespace

// The new file is made with O_EXCL and O_NOFOLLOW, so that nothing that
// stands under the name is ever opened. What stands there is left alone
// unless it is a stale regular file with one link, which is deleted and the
// create tried once more; a link planted in between makes it fail.
uint16_t PosixCreateOwn(const char* name, bool ownerOnly, HostHandle* handle) {
  auto* slot = OwnFiles.Take(name);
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
    OwnFiles.Keep(slot, name, {st.st_dev, st.st_ino});
    LastOwn = {fd, st};
  }
  return 0;
}

uint16_t PosixRemoveOwn(const char* name) {
  auto* own = OwnFiles.Find(name);
  if (own == nullptr) return kHostFileNotFound;
  struct stat st;
  if (Sys.lstat(name, &st) != 0) return PosixCode(errno);
  if (!PosixOwnFile(name, st) || PosixReadOnly(st)) return kHostAccessDenied;
  if (Sys.unlink(name) != 0) return PosixCode(errno);
  own->used = false;
  return 0;
}

bool PosixOwnFile(const char* name, const struct stat& st) {
  const auto* own = OwnFiles.Find(name);
  return own != nullptr && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_dev == own->identity.device &&
         st.st_ino == own->identity.inode;
}

bool PosixRunsOwn(const struct stat& st) {
  return OwnFiles.Made({st.st_dev, st.st_ino}, [](const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
  });
}

bool PosixLastOwnFile(int fd, struct stat* st) {
  if (fd != LastOwn.fd) return false;
  *st = LastOwn.st;
  return true;
}

void PosixForgetOwnDescriptor(int fd) {
  if (fd == LastOwn.fd) LastOwn.fd = -1;
}

bool PosixStaleOwnFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1 && !PosixReadOnly(st); }

bool PosixKeptBySticky(const struct stat& st, const struct stat& folder) {
  const uid_t me = PosixRunner();
  if ((folder.st_mode & S_ISVTX) == 0 || st.st_uid == me) return false;
  const bool kernelRefuses = me != 0 && folder.st_uid != me;
  return kernelRefuses || (PosixShared(folder) && st.st_uid != folder.st_uid);
}
