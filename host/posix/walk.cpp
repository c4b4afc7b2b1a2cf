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

// A walk under way: the folder it holds, the rest of the name still to
// walk (in the state's room for it), where the next part begins there, and
// the links followed so far.
struct Walk {
  int folder = -1;
  char* rest = nullptr;
  size_t at = 0;
  int links = 0;
  bool folderNamed = false;  // the name ends with a slash: it names a folder
  bool done = false;         // the walk found its last part, or where it would stand
};

// One part of the rest: its name, where the part after it begins, and
// whether it is the last.
struct Part {
  char name[NAME_MAX + 1];
  size_t next = 0;
  bool last = false;
};

// The part at the walk's place; false when it is empty or longer than a
// name may be.
bool TakePart(const Walk& walk, Part* part) {
  const char* rest = walk.rest;
  size_t at = walk.at;
  while (rest[at] == '/') ++at;
  size_t end = at;
  while (rest[end] != 0 && rest[end] != '/') ++end;
  size_t next = end;
  while (rest[next] == '/') ++next;
  if (end == at || end - at > NAME_MAX) return false;
  memcpy(part->name, rest + at, end - at);
  part->name[end - at] = 0;
  part->next = next;
  part->last = rest[next] == 0;
  return true;
}

// The link's text takes the place of its part: before the rest of the name,
// from the root when it begins with a slash.
uint16_t FollowLink(Walk& walk, const Part& part) {
  char (&text)[PATH_MAX] = PosixState.linkText;
  const ssize_t n = Sys.readlinkat(walk.folder, part.name, text, sizeof text - 1);
  if (n < 0) return PosixCode(errno);
  text[n] = 0;
  const size_t rest = strlen(walk.rest + part.next);
  if (static_cast<size_t>(n) + 1 + rest >= sizeof PosixState.rest) return kHostPathNotFound;
  memmove(walk.rest + n + 1, walk.rest + part.next, rest + 1);
  memcpy(walk.rest, text, static_cast<size_t>(n));
  walk.rest[n] = rest == 0 ? 0 : '/';
  walk.at = 0;
  if (text[0] == '/') {
    const int root = Sys.openat(AT_FDCWD, "/", kFolder, 0);
    if (root < 0) return PosixCode(errno);
    Sys.close(walk.folder);
    walk.folder = root;
  }
  return 0;
}

// The walk goes into the folder under the part, and lets go of the one it
// held; follow is O_NOFOLLOW, or 0 for a link the kernel follows itself.
uint16_t Enter(Walk& walk, const Part& part, int follow) {
  const int inner = Sys.openat(walk.folder, part.name, kFolder | follow, 0);
  if (inner < 0) return PosixCode(errno);
  Sys.close(walk.folder);
  walk.folder = inner;
  walk.at = part.next;
  return 0;
}

// The last part, where the walk ends.
void Found(Walk& walk, const Part& part, PosixPlace* place) {
  memcpy(place->last, part.name, strlen(part.name) + 1);
  walk.done = true;
}

// Nothing stands under the part: at the last one, a file may be made there,
// unless the name names a folder; elsewhere the path does not exist.
uint16_t AtNothing(Walk& walk, const Part& part, int error, PosixPlace* place) {
  if (error == ENOENT && part.last) {
    if (walk.folderNamed) return kHostAccessDenied;
    Found(walk, part, place);
    return 0;
  }
  return error == ENOENT || error == ENOTDIR ? kHostPathNotFound : PosixCode(error);
}

// A link is followed where the kernel's rules let it be; one of the kernel's
// own is entered as the kernel follows it, or, as the last part, is the name
// the open takes.
uint16_t AtLink(Walk& walk, const Part& part, const struct stat& st, PosixPlace* place) {
  if (++walk.links > kMaxLinks || !LinkAllowed(walk.folder, st)) {
    place->othersLink = walk.links <= kMaxLinks;
    return kHostAccessDenied;
  }
  if (!KernelsFolder(walk.folder)) return FollowLink(walk, part);
  if (!part.last) return Enter(walk, part, 0);
  Found(walk, part, place);
  place->kernelsLink = true;
  place->exists = Sys.fstatat(walk.folder, part.name, &place->st, 0) == 0;
  return 0;
}

// What stands under a part that is no link: at the last part, the file the
// walk found; elsewhere a folder to enter.
uint16_t AtEntry(Walk& walk, const Part& part, const struct stat& st, PosixPlace* place) {
  const bool folder = S_ISDIR(st.st_mode);
  if (part.last && (folder || !walk.folderNamed)) {
    Found(walk, part, place);
    place->exists = true;
    place->st = st;
    return 0;
  }
  if (!folder) return kHostPathNotFound;
  return Enter(walk, part, O_NOFOLLOW);
}

// One part of the name, looked at without following it.
uint16_t Step(Walk& walk, PosixPlace* place) {
  Part part;
  if (!TakePart(walk, &part)) return kHostPathNotFound;
  struct stat st;
  if (Sys.fstatat(walk.folder, part.name, &st, AT_SYMLINK_NOFOLLOW) != 0) return AtNothing(walk, part, errno, place);
  return S_ISLNK(st.st_mode) ? AtLink(walk, part, st, place) : AtEntry(walk, part, st, place);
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
  Walk walk;
  walk.rest = PosixState.rest;
  walk.folderNamed = name[length - 1] == '/';
  memcpy(walk.rest, name, length + 1);
  walk.folder = Sys.openat(AT_FDCWD, name[0] == '/' ? "/" : ".", kFolder, 0);
  if (walk.folder < 0) return PosixCode(errno);
  uint16_t code = 0;
  while (!walk.done && (code = Step(walk, place)) == 0) {
  }
  if (code != 0) {
    Sys.close(walk.folder);
    return code;
  }
  place->held = true;
  place->folder = walk.folder;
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
