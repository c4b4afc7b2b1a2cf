// Drafts: a file written under a name of its own beside the file it is to
// replace, found as a target is (through links, never over another user's
// file in a shared folder), then renamed over that file in one step.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.h"
#include "host/posix/host.h"
#include "host/posix/syscalls.h"

namespace {

struct Draft {
  bool open = false;
  int fd = -1;
  int old = -1;  // the old file, held for its attributes
  PosixPlace place;
  char name[kPosixBesideName];
};
Draft Current;

}  // namespace

uint16_t PosixCreateDraft(const char* name, HostHandle* handle) {
  if (Current.open) return kHostTooManyFiles;
  if (uint16_t code = PosixWalk(name, &Current.place)) return code;
  if (PosixUntouchable(&Current.place)) {
    PosixLeave(&Current.place);
    return kHostAccessDenied;
  }
  Current.fd = PosixCreateBeside(Current.place.folder, Current.name);
  if (Current.fd < 0) {
    const uint16_t code = PosixCode(errno);
    PosixLeave(&Current.place);
    return code;
  }
  Current.old = PosixHoldOldTarget(Current.place);
  Current.open = true;
  *handle = Current.fd;
  return 0;
}

// The draft takes what the named file had, or what a new file there gets,
// before it takes that file's place.
uint16_t PosixFinishDraft(HostHandle handle, const char*, bool keep) {
  if (!Current.open || handle != Current.fd) return kHostBadHandle;
  Current.open = false;
  const int folder = Current.place.folder;
  uint16_t code = 0;
  struct stat own;
  if (keep && Sys.fstat(Current.fd, &own) != 0) code = PosixCode(errno);
  if (keep && code == 0) PosixCarryOldTarget(Current.fd, own, &Current.place, Current.old);
  if (Sys.close(Current.fd) != 0 && code == 0) code = PosixCode(errno);
  if (keep && code == 0 && Sys.renameat(folder, Current.name, folder, Current.place.last) != 0) code = PosixCode(errno);
  if (!keep || code != 0) Sys.unlinkat(folder, Current.name, 0);
  PosixLetGoOfOldTarget(&Current.old);
  PosixLeave(&Current.place);
  return code;
}
