// Questions about names, asked without opening anything: what stands under
// a name, the user's rights to it, whether it leads to another user's file in
// a shared folder, and the names of a directory that differ from a name in
// letter case alone. The script checker asks them before a run.

#include "host/posix/look_up.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "host/fnv.h"
#include "host/letter_case.h"
#include "host/posix/error_code.h"
#include "host/posix/file_kind.h"
#include "host/posix/own_files.h"
#include "host/posix/retry.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"
#include "host/posix/walk.h"

namespace {

// The directory part of the name, its last slash included, as a name of its
// own; *n is its length, 0 for a name in the current directory. False when
// it is too long.
bool DirectoryPart(const char* name, char (&dir)[PATH_MAX], size_t* n) {
  const char* slash = strrchr(name, '/');
  *n = slash == nullptr ? 0 : static_cast<size_t>(slash - name) + 1;
  if (*n >= sizeof dir) return false;
  memcpy(dir, name, *n);
  dir[*n] = 0;
  return true;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

constexpr uint32_t kFolderLimit = kPosixFolderSlots / 4 * 3;

PosixFolderFacts& FolderOf(PosixLookUps& known, const char* dir, uint32_t* id) {
  const uint64_t h = Mix(FnvHash(reinterpret_cast<const uint8_t*>(dir), static_cast<int>(strlen(dir)))) | 1;
  uint32_t i = static_cast<uint32_t>(h) & (kPosixFolderSlots - 1);
  while (known.folders[i].path != 0 && known.folders[i].path != h) i = (i + 1) & (kPosixFolderSlots - 1);
  *id = i + 1;
  if (known.folders[i].path == h) return known.folders[i];
  if (known.folderCount == kFolderLimit) {
    known.noFolder = PosixFolderFacts{};
    *id = 0;
    return known.noFolder;
  }
  ++known.folderCount;
  known.folders[i].path = h;
  return known.folders[i];
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (!SameFolded(*a, *b)) return false;
  return *a == *b;
}

}  // namespace

// A symbolic link is what it leads to, as every open of the host takes it.
uint16_t PosixLookUp(const char* name, HostEntry* entry) {
  struct stat st;
  if (Sys.stat(name, &st) == 0) {
    *entry = PosixEntryOf(st);
    return 0;
  }
  // A folder on the way that may not be searched hides what stands there.
  if (errno == EACCES) return kHostAccessDenied;
  if (errno != ENOENT) return errno == ENOTDIR || errno == ENAMETOOLONG ? kHostPathNotFound : kHostFailed;
  // Nothing there: the directory tells a missing file from a missing path.
  char dir[PATH_MAX];
  size_t n = 0;
  if (!DirectoryPart(name, dir, &n)) return kHostPathNotFound;
  if (n == 0) return kHostFileNotFound;
  uint32_t id = 0;
  PosixFolderFacts& folder = FolderOf(PosixState.lookUps, dir, &id);
  if (!folder.present) folder.present = Sys.stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
  return folder.present ? kHostFileNotFound : kHostPathNotFound;
}

namespace {

// Asked of the file system's own flags: faccessat tells a read-only mount
// only to a user the permission bits let write. A name that stands for
// nothing is asked of its folder, once for the folder.
uint16_t WritableVolume(const char* name) {
  struct statfs fs;
  if (Sys.statfs(name, &fs) == 0) return (fs.f_flags & ST_RDONLY) != 0 ? kHostAccessDenied : 0;
  if (errno != ENOENT) return PosixCode(errno);
  char dir[PATH_MAX];
  size_t n = 0;
  if (!DirectoryPart(name, dir, &n)) return kHostPathNotFound;
  uint32_t id = 0;
  PosixFolderFacts& folder = FolderOf(PosixState.lookUps, n == 0 ? "." : dir, &id);
  if (!folder.volumeKnown) {
    if (Sys.statfs(n == 0 ? "." : dir, &fs) != 0) return PosixCode(errno);
    folder.volumeKnown = true;
    folder.readOnlyVolume = (fs.f_flags & ST_RDONLY) != 0;
  }
  return folder.readOnlyVolume ? kHostAccessDenied : 0;
}

// An immutable file refuses every write, an append-only one any but at its
// end: both refuse to be emptied or replaced, for root too. A file system
// that keeps no such marks says so in the mask.
uint16_t ReplaceableFile(const char* name) {
  struct statx sx;
  if (Sys.statx(AT_FDCWD, name, 0, STATX_TYPE, &sx) != 0) return PosixCode(errno);
  constexpr uint64_t kMarks = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  return (sx.stx_attributes & sx.stx_attributes_mask & kMarks) != 0 ? kHostAccessDenied : 0;
}

}  // namespace

// Asked of the effective user, as an open would be: root may read anything,
// but no user may make a file on a read-only file system.
uint16_t PosixMayAccess(const char* name, HostRight right) {
  if (right == HostRight::kWriteVolume) return WritableVolume(name);
  if (right == HostRight::kReplace) return ReplaceableFile(name);
  const int mode = right == HostRight::kRead ? R_OK : W_OK | X_OK;
  if (Sys.faccessat(AT_FDCWD, name, mode, AT_EACCESS) == 0) return 0;
  return PosixCode(errno);
}

// Asked by the walk a run takes to a target, so that the checker tells what
// the run will refuse. Only a shared folder and the links on the way have
// owners that count, so a name that is no link, in a folder the walk once
// reached without a refusal and found not shared, needs no walk of its own.
uint16_t PosixOthersTarget(const char* name, bool* others) {
  char dir[PATH_MAX];
  size_t n = 0;
  struct stat st;
  PosixFolderFacts* folder = nullptr;
  uint32_t id = 0;
  if (DirectoryPart(name, dir, &n) && (Sys.lstat(name, &st) == 0 ? !S_ISLNK(st.st_mode) : errno == ENOENT))
    folder = &FolderOf(PosixState.lookUps, n == 0 ? "." : dir, &id);
  if (folder != nullptr && folder->clean) {
    *others = false;
    return 0;
  }
  PosixPlace place;
  const uint16_t walked = PosixWalk(name, &place);
  *others = walked == 0 ? PosixOthersFile(&place) : walked == kHostAccessDenied && place.othersLink;
  if (folder != nullptr && walked == 0 && !*others && !place.kernelsLink) {
    const struct stat* reached = PosixFolderStat(&place);
    folder->clean = reached != nullptr && !PosixShared(*reached);
  }
  PosixLeave(&place);
  return 0;
}

// createOwn deletes a stale file of its own kind to make its file anew; in a
// directory with the sticky bit only the file's owner, the directory's owner
// or root may delete it.
uint16_t PosixOwnBlocked(const char* name, bool* blocked) {
  *blocked = false;
  struct stat st;
  if (Sys.lstat(name, &st) != 0) return errno == ENOENT ? 0 : PosixCode(errno);
  if (!PosixStaleOwnFile(st)) {
    *blocked = true;
    return 0;
  }
  char dir[PATH_MAX];
  size_t n = 0;
  if (!DirectoryPart(name, dir, &n)) return kHostPathNotFound;
  struct stat folder;
  if (Sys.stat(n == 0 ? "." : dir, &folder) != 0) return PosixCode(errno);
  *blocked = PosixKeptBySticky(st, folder);
  return 0;
}

namespace {

// Every folder the checker asks about is read once, the upper-case forms of
// its entries' names going into one set, each keyed by the folder: a name
// whose form the set does not hold has no other-case twin there. The set
// keeps a 32-bit print of each form, so that a name of a form it lacks is
// passed over at the first look (by chance one in about four thousand
// million meets another's print, and the folder's second reading tells); it
// holds up to 114,688 names, and a folder whose names no longer fit is read
// again for each name asked about.
constexpr uint32_t kNameSlots = kPosixNameSlots;
constexpr uint32_t kNameLimit = kNameSlots / 8 * 7;

uint64_t NameHash(uint32_t folder, const char* name) {
  return Mix(folder * 0x9E3779B97F4A7C15ull ^
             FnvHash(reinterpret_cast<const uint8_t*>(name), static_cast<int>(strlen(name)), true));
}

uint32_t Print(uint64_t h) { return static_cast<uint32_t>(h) | 1; }
uint32_t Home(uint64_t h) { return static_cast<uint32_t>(h >> 47); }

// False when the set is full.
bool AddName(PosixLookUps& known, uint64_t h) {
  uint32_t i = Home(h);
  while (known.names[i] != 0 && known.names[i] != Print(h)) i = (i + 1) & (kNameSlots - 1);
  if (known.names[i] != 0) return true;
  if (known.nameCount == kNameLimit) return false;
  known.names[i] = Print(h);
  ++known.nameCount;
  return true;
}

bool HasName(const PosixLookUps& known, uint64_t h) {
  for (uint32_t i = Home(h); known.names[i] != 0; i = (i + 1) & (kNameSlots - 1))
    if (known.names[i] == Print(h)) return true;
  return false;
}

// Hands every entry's name of the folder to visit, reading it in blocks
// through one buffer; false, with errno, when it cannot be read.
template <typename Visit>
bool ForEachEntry(PosixLookUps& known, const char* folder, Visit visit) {
  const int fd = PosixOpen(folder, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return false;
  int error = 0;
  char (&entries)[sizeof known.entries] = known.entries;
  for (;;) {
    const ssize_t n = PosixRetried([&] { return Sys.getdents64(fd, entries, sizeof entries); });
    if (n <= 0) {
      if (n < 0) error = errno;
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(entries + at);
      visit(e->d_name);
      at += e->d_reclen;
    }
  }
  Sys.close(fd);
  errno = error;
  return error == 0;
}

// True unless the set tells for sure that no entry has the name's
// upper-case form.
bool MayHaveTwin(PosixLookUps& known, const char* folder, const char* last) {
  uint32_t id = 0;
  PosixFolderFacts& f = FolderOf(known, folder, &id);
  if (id == 0 || f.unlisted) return true;
  if (!f.read) {
    bool fits = true;
    auto add = [&known, id, &fits](const char* name) { fits = AddName(known, NameHash(id, name)) && fits; };
    if (!ForEachEntry(known, folder, add) || !fits) {
      f.unlisted = true;
      return true;
    }
    f.read = true;
  }
  return HasName(known, NameHash(id, last));
}

}  // namespace

// Of several such entries the first in byte order is given, so that the
// answer does not depend on the order the directory keeps. A name too long
// to split, or a twin too long to give, has none to give; a folder that
// cannot be read answers why, so that the checker does not take it for one
// without a twin.
uint16_t PosixOtherCase(const char* name, char* result, uint16_t capacity) {
  char dir[PATH_MAX];
  size_t n = 0;
  if (!DirectoryPart(name, dir, &n)) return kHostFileNotFound;
  const char* folder = n == 0 ? "." : dir;
  const char* last = name + n;
  PosixLookUps& known = PosixState.lookUps;
  if (!MayHaveTwin(known, folder, last)) return kHostFileNotFound;
  char best[NAME_MAX + 1] = {};
  const bool read = ForEachEntry(known, folder, [&best, last](const char* entry) {
    if (strcmp(entry, last) == 0 || !SameIgnoringCase(entry, last)) return;
    if (best[0] == 0 || strcmp(entry, best) < 0) memcpy(best, entry, strlen(entry) + 1);
  });
  if (!read) return PosixCode(errno);
  if (best[0] == 0) return kHostFileNotFound;
  const size_t length = strlen(best);
  if (n + length >= capacity) return kHostFileNotFound;
  memcpy(result, name, n);
  memcpy(result + n, best, length + 1);
  return 0;
}
