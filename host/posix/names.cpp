// What stands under a name, asked without opening it, and the names of a
// directory that differ from a name in letter case alone: the two questions
// of the script checker.
#include <dirent.h>
#include <errno.h>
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
  if (errno != ENOENT) return PosixCode(errno);
  // Nothing there: the directory tells a missing file from a missing path.
  char dir[PATH_MAX];
  size_t n = 0;
  if (!DirectoryPart(name, dir, &n)) return kHostPathNotFound;
  if (n == 0) return kHostFileNotFound;
  return Sys.stat(dir, &st) == 0 && S_ISDIR(st.st_mode) ? kHostFileNotFound : kHostPathNotFound;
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

// The names of the last directory listed, by a hash of their upper-case
// form, so that a check of many names in one directory reads it once: a name
// whose upper-case form is not among them has no other-case twin there. A
// directory too large for the table is read for every name.
constexpr size_t kListedSlots = size_t{1} << 16;
constexpr size_t kListedLimit = kListedSlots / 4 * 3;
uint64_t Listed[kListedSlots];  // 0 marks a free slot
char ListedDir[PATH_MAX + 1];
bool ListedValid = false;

uint64_t UpperHash(const char* name) {
  return FnvHash(reinterpret_cast<const uint8_t*>(name), static_cast<int>(strlen(name)), true);
}

size_t ListedSlot(uint64_t h) {
  size_t i = static_cast<size_t>(h) & (kListedSlots - 1);
  while (Listed[i] != 0 && Listed[i] != h) i = (i + 1) & (kListedSlots - 1);
  return i;
}

// Lists the directory into the table; false when it does not fit.
bool ListDirectory(const char* dir) {
  ListedValid = false;
  for (uint64_t& slot : Listed) slot = 0;
  DIR* d = opendir(dir);
  if (d == nullptr) return false;
  size_t count = 0;
  bool fits = true;
  while (const struct dirent* e = readdir(d)) {
    const uint64_t h = UpperHash(e->d_name);
    const size_t i = ListedSlot(h);
    if (Listed[i] == h) continue;
    if (++count > kListedLimit) {
      fits = false;
      break;
    }
    Listed[i] = h;
  }
  closedir(d);
  if (!fits) return false;
  memcpy(ListedDir, dir, strlen(dir) + 1);
  ListedValid = true;
  return true;
}

// True unless the table tells for sure that no entry has the name's
// upper-case form.
bool MayHaveTwin(const char* dir, const char* last) {
  if ((!ListedValid || strcmp(ListedDir, dir) != 0) && !ListDirectory(dir)) return true;
  const uint64_t h = UpperHash(last);
  return Listed[ListedSlot(h)] == h;
}

}  // namespace

// Of several such entries the first in byte order is given, so that the
// answer does not depend on the order the directory keeps.
uint16_t PosixOtherCase(const char* name, char* result, uint16_t capacity) {
  char dir[PATH_MAX];
  size_t n = 0;
  if (!DirectoryPart(name, dir, &n)) return kHostPathNotFound;
  const char* folder = n == 0 ? "." : dir;
  if (!MayHaveTwin(folder, name + n)) return kHostFileNotFound;
  DIR* d = opendir(folder);
  if (d == nullptr) return PosixCode(errno);
  char best[NAME_MAX + 1] = {};
  while (const struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, name + n) == 0 || !SameIgnoringCase(e->d_name, name + n)) continue;
    if (best[0] == 0 || strcmp(e->d_name, best) < 0) memcpy(best, e->d_name, strlen(e->d_name) + 1);
  }
  closedir(d);
  if (best[0] == 0) return kHostFileNotFound;
  const size_t last = strlen(best);
  if (n + last >= capacity) return kHostPathNotFound;
  memcpy(result, name, n);
  memcpy(result + n, best, last + 1);
  return 0;
}
