#include "host/posix/guide.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "host/posix/retry.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"

namespace {

// The guide's folder, when TROB.TXT is there; realpath answers only then.
const char* GuideIn(const char* folder, const char* below) {
  char guide[PATH_MAX];
  if (snprintf(guide, sizeof guide, "%s/%s/TROB.TXT", folder, below) >= static_cast<int>(sizeof guide) ||
      Sys.realpath(guide, PosixState.guideFolder) == nullptr)
    return nullptr;
  *strrchr(PosixState.guideFolder, '/') = 0;
  return PosixState.guideFolder;
}

}  // namespace

const char* PosixGuideFolder(const char* guideFromBin, const char* configured) {
  const ssize_t n = Sys.readlink("/proc/self/exe", PosixState.programFolder, sizeof PosixState.programFolder - 1);
  if (n <= 0) return configured;
  PosixState.programFolder[n] = 0;
  char* slash = strrchr(PosixState.programFolder, '/');
  if (slash == nullptr) return configured;
  *slash = 0;
  if (const char* installed = GuideIn(PosixState.programFolder, guideFromBin)) return installed;
  // In its build tree, a file beside the program names the source tree, so
  // that no path of the build's is part of the program.
  char tree[PATH_MAX] = {};
  char named[PATH_MAX];
  const int length = snprintf(named, sizeof named, "%s/%s", PosixState.programFolder, kPosixSourceTreeFile);
  if (length >= static_cast<int>(sizeof named)) return configured;
  const int fd = PosixOpen(named, O_RDONLY, 0);
  if (fd < 0) return configured;
  const ssize_t got = Sys.read(fd, tree, sizeof tree - 1);
  Sys.close(fd);
  if (got <= 0) return configured;
  tree[strcspn(tree, "\n")] = 0;
  const char* source = GuideIn(tree, ".");
  return source != nullptr ? source : configured;
}
