// What a name reaches: the walk a target takes, ended where it found the
// file, or the folder and last part where it found none. The run's guard
// compares these, so that no spelling (a link, "./", a path from the root,
// a second hard link) lets a run write over a file it did not mean.
#include "host/posix/identity.h"

#include <errno.h>
#include <string.h>

#include "host/posix/error_code.h"
#include "host/posix/file_kind.h"
#include "host/posix/walk.h"

uint16_t PosixIdentify(const char* name, HostIdentity* identity) {
  *identity = HostIdentity{};
  PosixPlace place;
  if (uint16_t code = PosixWalk(name, &place)) {
    // The walk stops at another user's link in a shared folder: that is
    // what the name reaches, as far as any run goes.
    if (code != kHostAccessDenied || !place.othersLink) return code;
    identity->exists = identity->others = true;
    return 0;
  }
  identity->others = PosixOthersFile(&place);
  identity->kernels = place.kernelsLink;
  uint16_t code = 0;
  if (place.exists) {
    identity->exists = true;
    identity->entry = PosixEntryOf(place.st);
    identity->volume = place.st.st_dev;
    identity->file = place.st.st_ino;
  } else if (const struct stat* folder = PosixFolderStat(&place)) {
    identity->volume = folder->st_dev;
    identity->file = folder->st_ino;
    const size_t n = strlen(place.last);
    identity->lastLength = static_cast<uint8_t>(n);
    memcpy(identity->last, place.last, n);
  } else {
    code = PosixCode(errno);
  }
  PosixLeave(&place);
  return code;
}
