// What stands under a name, asked without opening it, and the names of a
// directory that differ from a name in letter case alone: the two questions
// of the script checker.
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>

#include "host/host.h"
#include "host/posix/host.h"
#include "host/posix/syscalls.h"

namespace {

// The length of the directory part of the name, its last slash included; 0
// for a name in the current directory.
size_t DirectoryPart(const char* name) {
  const char* slash = strrchr(name, '/');
  return slash == nullptr ? 0 : static_cast<size_t>(slash - name) + 1;
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

// A symbolic link is what it leads to, as every open of the host takes it.
uint16_t PosixLookUp(const char* name, HostEntry* entry) {
  struct stat st;
  if (Sys.stat(name, &st) == 0) {
    if (S_ISDIR(st.st_mode))
      *entry = HostEntry::kDirectory;
    else if (!S_ISREG(st.st_mode))
      *entry = HostEntry::kOther;
    else
      *entry = PosixReadOnly(st) ? HostEntry::kReadOnlyFile : HostEntry::kFile;
    return 0;
  }
  if (errno != ENOENT) return PosixCode(errno);
  // Nothing there: the directory tells a missing file from a missing path.
  char dir[PATH_MAX];
  const size_t n = DirectoryPart(name);
  if (n == 0) return kHostFileNotFound;
  if (n >= sizeof dir) return kHostPathNotFound;
  memcpy(dir, name, n);
  dir[n] = 0;
  return Sys.stat(dir, &st) == 0 && S_ISDIR(st.st_mode) ? kHostFileNotFound : kHostPathNotFound;
}

// Of several such entries the first in byte order is given, so that the
// answer does not depend on the order the directory keeps.
uint16_t PosixOtherCase(const char* name, char* result, uint16_t capacity) {
  const size_t n = DirectoryPart(name);
  char dir[PATH_MAX];
  if (n >= sizeof dir) return kHostPathNotFound;
  memcpy(dir, name, n);
  dir[n] = 0;
  DIR* d = opendir(n == 0 ? "." : dir);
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
