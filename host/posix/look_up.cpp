// Questions about names, asked without opening anything: what stands under
// a name, the user's rights to it, whether it leads to another user's file in
// a shared folder, and the names of a directory that differ from a name in
// letter case alone. The script checker asks them before a run.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/fnv.h"
#include "host/host.h"
#include "host/posix/host.h"
#include "host/posix/syscalls.h"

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

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (Upper(*a) != Upper(*b)) return false;
  return *a == *b;
}

}  // namespace

// A symbolic link is what it leads to, as every open of the host takes it.
uint16_t PosixLookUp(const char* name, HostEntry* entry) {
  struct stat st;
  if (Sys.stat(name, &st) == 0) {
    if (S_ISDIR(st.st_mode))
      *entry = HostEntry::kDirectory;
    else if (S_ISCHR(st.st_mode))
      *entry = HostEntry::kDevice;
    else if (S_ISBLK(st.st_mode))
      *entry = HostEntry::kBlockDevice;
    else if (!S_ISREG(st.st_mode))
      *entry = HostEntry::kPipe;
    else
      *entry = PosixReadOnly(st) ? HostEntry::kReadOnlyFile : HostEntry::kFile;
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
  return Sys.stat(dir, &st) == 0 && S_ISDIR(st.st_mode) ? kHostFileNotFound : kHostPathNotFound;
}

// Asked of the effective user, as an open would be: root may read anything,
// but no user may make a file on a read-only file system.
uint16_t PosixMayAccess(const char* name, HostRight right) {
  const int mode = right == HostRight::kRead ? R_OK : W_OK | X_OK;
  if (Sys.faccessat(AT_FDCWD, name, mode, AT_EACCESS) == 0) return 0;
  return errno == EROFS ? kHostAccessDenied : PosixCode(errno);
}

// Asked by the walk a run takes to a target, so that the checker tells what
// the run will refuse.
uint16_t PosixOthersTarget(const char* name, bool* others) {
  PosixPlace place;
  const uint16_t walked = PosixWalk(name, &place);
  *others = walked == 0 ? PosixOthersFile(&place) : walked == kHostAccessDenied && place.othersLink;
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
  const uid_t me = geteuid();
  *blocked = (folder.st_mode & S_ISVTX) != 0 && me != 0 && st.st_uid != me && folder.st_uid != me;
  return 0;
}

namespace {

// Every folder the checker asks about is read once into one filter of the
// upper-case forms of its entries' names, each keyed by the folder: a name
// whose form the filter does not hold has no other-case twin there, and the
// folder is read again only for one it may hold. The filter takes folders of
// any size; the more names it holds, the more often it answers "may" for a
// name that has no twin (about one in 2,500 at 100,000 names), and a
// folder's second reading tells. A folder that changes is a new one.
constexpr uint32_t kFilterBits = uint32_t{1} << 22;  // 512 KiB
uint64_t Filter[kFilterBits / 64];
constexpr uint32_t kFolderSlots = 4096;
constexpr uint32_t kFolderLimit = kFolderSlots / 4 * 3;
uint64_t Folders[kFolderSlots];  // the folders read into the filter; 0 marks a free slot
uint32_t FolderCount = 0;

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// The folder as it stands now: its identity and the time it last changed.
uint64_t FolderKey(const struct stat& st) {
  uint64_t h = Mix(static_cast<uint64_t>(st.st_dev) ^ Mix(static_cast<uint64_t>(st.st_ino)));
  h = Mix(h ^ static_cast<uint64_t>(st.st_mtim.tv_sec)) ^ static_cast<uint64_t>(st.st_mtim.tv_nsec);
  return h == 0 ? 1 : h;
}

uint32_t FolderSlot(uint64_t key) {
  uint32_t i = static_cast<uint32_t>(key) & (kFolderSlots - 1);
  while (Folders[i] != 0 && Folders[i] != key) i = (i + 1) & (kFolderSlots - 1);
  return i;
}

uint64_t EntryHash(uint64_t folder, const char* name) {
  return Mix(folder ^ FnvHash(reinterpret_cast<const uint8_t*>(name), static_cast<int>(strlen(name)), true));
}

// Three bits of the filter a name, by double hashing.
constexpr int kFilterProbes = 3;

uint32_t FilterBit(uint64_t h, int k) {
  const uint32_t step = static_cast<uint32_t>(h >> 32) | 1;
  return (static_cast<uint32_t>(h) + static_cast<uint32_t>(k) * step) & (kFilterBits - 1);
}

void AddToFilter(uint64_t h) {
  for (int k = 0; k < kFilterProbes; ++k) {
    const uint32_t bit = FilterBit(h, k);
    Filter[bit / 64] |= uint64_t{1} << (bit % 64);
  }
}

bool InFilter(uint64_t h) {
  for (int k = 0; k < kFilterProbes; ++k) {
    const uint32_t bit = FilterBit(h, k);
    if ((Filter[bit / 64] & (uint64_t{1} << (bit % 64))) == 0) return false;
  }
  return true;
}

// Hands every entry's name of the folder to visit, reading it in blocks
// through one static buffer; false, with errno, when it cannot be read.
alignas(8) char Entries[32 * 1024];

template <typename Visit>
bool ForEachEntry(const char* folder, Visit visit) {
  const int fd = PosixOpen(folder, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return false;
  int error = 0;
  for (;;) {
    const ssize_t n = getdents64(fd, Entries, sizeof Entries);
    if (n <= 0) {
      if (n < 0) error = errno;
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(Entries + at);
      visit(e->d_name);
      at += e->d_reclen;
    }
  }
  Sys.close(fd);
  errno = error;
  return error == 0;
}

// True unless the filter tells for sure that no entry has the name's
// upper-case form.
bool MayHaveTwin(const char* folder, const char* last) {
  struct stat st;
  if (Sys.stat(folder, &st) != 0) return true;
  const uint64_t key = FolderKey(st);
  const uint32_t slot = FolderSlot(key);
  if (Folders[slot] == 0) {
    if (FolderCount == kFolderLimit) return true;
    if (!ForEachEntry(folder, [key](const char* name) { AddToFilter(EntryHash(key, name)); })) return true;
    Folders[slot] = key;
    ++FolderCount;
  }
  return InFilter(EntryHash(key, last));
}

}  // namespace

// Of several such entries the first in byte order is given, so that the
// answer does not depend on the order the directory keeps.
uint16_t PosixOtherCase(const char* name, char* result, uint16_t capacity) {
  char dir[PATH_MAX];
  size_t n = 0;
  if (!DirectoryPart(name, dir, &n)) return kHostPathNotFound;
  const char* folder = n == 0 ? "." : dir;
  const char* last = name + n;
  if (!MayHaveTwin(folder, last)) return kHostFileNotFound;
  char best[NAME_MAX + 1] = {};
  const bool read = ForEachEntry(folder, [&best, last](const char* entry) {
    if (strcmp(entry, last) == 0 || !SameIgnoringCase(entry, last)) return;
    if (best[0] == 0 || strcmp(entry, best) < 0) memcpy(best, entry, strlen(entry) + 1);
  });
  if (!read) return PosixCode(errno);
  if (best[0] == 0) return kHostFileNotFound;
  const size_t length = strlen(best);
  if (n + length >= capacity) return kHostPathNotFound;
  memcpy(result, name, n);
  memcpy(result + n, best, length + 1);
  return 0;
}
