// The walk to a target. In a shared folder (sticky and writable by others,
// like /tmp) the kernel's own rules hold whatever the machine's settings: a
// link there is followed only when it belongs to the runner or to the
// folder's owner, and a file there that belongs to neither is no target.
#include "host/posix/walk.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/vfs.h>

#include "host/host.h"
#include "host/posix/error_code.h"
#include "host/posix/file_kind.h"
#include "host/posix/own_files.h"
#include "host/posix/runner.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit
constexpr long kProcFileSystem = 0x9FA0;
constexpr int kFolder = O_PATH | O_DIRECTORY | O_CLOEXEC;


// The kernel's rule for links in shared folders.
bool LinkAllowed(int folder, const struct stat& link) {
  struct stat st;
  if (Sys.fstat(folder, &st) != 0) return false;
  return !PosixShared(st) || link.st_uid == PosixRunner() || link.st_uid == st.st_uid;
}

// A link in /proc is the kernel's: its text names no path to walk.
bool KernelsFolder(int folder) {
  struct statfs fs;
  return Sys.fstatfs(folder, &fs) == 0 && fs.f_type == kProcFileSystem;
}

// Most targets are a plain name in the current directory that is no link:
// the folder is the current one, which needs no walk of its own.
bool PlainName(const char* name, PosixPlace* place) {
  if (!PosixPlainName(name)) return false;
  struct stat st;
  if (Sys.fstatat(AT_FDCWD, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return false;
  } else if (S_ISLNK(st.st_mode)) {
    return false;
  } else {
    place->exists = true;
    place->st = st;
  }
  place->folder = AT_FDCWD;
  strcpy(place->last, name);
  return true;
}

// The link's text takes the place of its part: before the rest of the name,
// from the root when it begins with a slash.
uint16_t FollowLink(int* folder, const char* part, size_t restAt) {
  const ssize_t n = Sys.readlinkat(*folder, part, PosixState.linkText, sizeof PosixState.linkText - 1);
  if (n < 0) return PosixCode(errno);
  PosixState.linkText[n] = 0;
  const size_t rest = strlen(PosixState.rest + restAt);
  if (static_cast<size_t>(n) + 1 + rest >= sizeof PosixState.rest) return kHostPathNotFound;
  memmove(PosixState.rest + n + 1, PosixState.rest + restAt, rest + 1);
  memcpy(PosixState.rest, PosixState.linkText, static_cast<size_t>(n));
  PosixState.rest[n] = rest == 0 ? 0 : '/';
  if (PosixState.linkText[0] == '/') {
    const int root = Sys.openat(AT_FDCWD, "/", kFolder, 0);
    if (root < 0) return PosixCode(errno);
    Sys.close(*folder);
    *folder = root;
  }
  return 0;
}

// The walk goes into the folder under the part, and lets go of the one it
// held; follow is O_NOFOLLOW, or 0 for a link the kernel follows itself.
uint16_t Enter(int* folder, const char* part, int follow) {
  const int inner = Sys.openat(*folder, part, kFolder | follow, 0);
  if (inner < 0) return PosixCode(errno);
  Sys.close(*folder);
  *folder = inner;
  return 0;
}

}  // namespace

bool PosixPlainName(const char* name) { return strchr(name, '/') == nullptr && strlen(name) <= NAME_MAX; }

uint16_t PosixWalk(const char* name, PosixPlace* place) {
  place->held = false;
  place->exists = false;
  place->kernelsLink = false;
  place->othersLink = false;
  place->folderKnown = false;
  if (PlainName(name, place)) return 0;
  const size_t length = strlen(name);
  if (length == 0 || length >= sizeof PosixState.rest) return kHostPathNotFound;
  // A name that ends with a slash names a folder, as the kernel reads it:
  // no file is made or written under it.
  const bool folderNamed = name[length - 1] == '/';
  memcpy(PosixState.rest, name, length + 1);
  int folder = Sys.openat(AT_FDCWD, name[0] == '/' ? "/" : ".", kFolder, 0);
  if (folder < 0) return PosixCode(errno);
  size_t at = 0;
  int links = 0;
  uint16_t code = 0;
  for (;;) {
    while (PosixState.rest[at] == '/') ++at;
    size_t end = at;
    while (PosixState.rest[end] != 0 && PosixState.rest[end] != '/') ++end;
    size_t next = end;
    while (PosixState.rest[next] == '/') ++next;
    const bool last = PosixState.rest[next] == 0;
    if (end == at || end - at > NAME_MAX) {
      code = kHostPathNotFound;
      break;
    }
    char part[NAME_MAX + 1];
    memcpy(part, PosixState.rest + at, end - at);
    part[end - at] = 0;
    struct stat st;
    if (Sys.fstatat(folder, part, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && last) {
        if (folderNamed) {
          code = kHostAccessDenied;
          break;
        }
        memcpy(place->last, part, end - at + 1);
        break;
      }
      code = errno == ENOENT || errno == ENOTDIR ? kHostPathNotFound : PosixCode(errno);
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks || !LinkAllowed(folder, st)) {
        place->othersLink = links <= kMaxLinks;
        code = kHostAccessDenied;
        break;
      }
      if (KernelsFolder(folder)) {
        if (last) {
          memcpy(place->last, part, end - at + 1);
          place->kernelsLink = true;
          place->exists = Sys.fstatat(folder, part, &place->st, 0) == 0;
          break;
        }
        if ((code = Enter(&folder, part, 0)) != 0) break;
        at = next;
        continue;
      }
      if ((code = FollowLink(&folder, part, next)) != 0) break;
      at = 0;
      continue;
    }
    if (last && folderNamed && !S_ISDIR(st.st_mode)) {
      code = kHostPathNotFound;
      break;
    }
    if (last) {
      memcpy(place->last, part, end - at + 1);
      place->exists = true;
      place->st = st;
      break;
    }
    if (!S_ISDIR(st.st_mode)) {
      code = kHostPathNotFound;
      break;
    }
    if ((code = Enter(&folder, part, O_NOFOLLOW)) != 0) break;
    at = next;
  }
  if (code != 0) {
    Sys.close(folder);
    return code;
  }
  place->held = true;
  place->folder = folder;
  return 0;
}

void PosixLeave(PosixPlace* place) {
  if (place->held) Sys.close(place->folder);
  place->held = false;
}

const struct stat* PosixFolderStat(PosixPlace* place) {
  if (!place->folderKnown) {
    const int known = place->folder == AT_FDCWD ? Sys.fstatat(AT_FDCWD, ".", &place->folderStat, 0)
                                                : Sys.fstat(place->folder, &place->folderStat);
    if (known != 0) return nullptr;
    place->folderKnown = true;
  }
  return &place->folderStat;
}

// Only a file of another user's needs its folder looked at. The rule holds
// for every kind of file: another user's FIFO there would hand her the
// output, or keep the run waiting for her.
bool PosixOthersFile(PosixPlace* place) {
  if (!place->exists || place->st.st_uid == PosixRunner()) return false;
  const struct stat* folder = PosixFolderStat(place);
  return folder != nullptr && PosixShared(*folder) && place->st.st_uid != folder->st_uid;
}

bool PosixUntouchable(PosixPlace* place) {
  return (place->exists && (!S_ISREG(place->st.st_mode) || PosixReadOnly(place->st) || PosixRunsOwn(place->st))) ||
         PosixOthersFile(place) || place->kernelsLink;
}
