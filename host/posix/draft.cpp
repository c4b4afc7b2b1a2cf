// Drafts: a file written beside the file it is to replace, found as a target
// is (through links, never over another user's file in a shared folder), and
// put in that file's place in one step once it is whole, only while the name
// still holds what the walk found there. Where the file system allows it the
// draft has no name until then, so that a run killed while it writes leaves
// nothing behind; elsewhere it is written under a name of its own.
#include "host/posix/draft.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include "host/posix/beside.h"
#include "host/posix/carry.h"
#include "host/posix/error_code.h"
#include "host/posix/new_file.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"
#include "host/posix/walk.h"

namespace {

// The link in /proc through which the kernel gives an open file a name.
constexpr size_t kSelfLink = sizeof "/proc/self/fd/-2147483648";

void SelfLink(int fd, char (&link)[kSelfLink]) { snprintf(link, sizeof link, "/proc/self/fd/%d", fd); }

// A file system without unnamed files says so in one of these; a kernel that
// does not know them opens the folder itself, for writing, which it refuses.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EINVAL || error == EISDIR; }

// An unnamed file in the folder, or -1 with errno: EOPNOTSUPP too where one
// could not be linked in for want of /proc.
int CreateUnnamed(int folder) {
  const int fd = Sys.openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kPosixPrivateBits);
  if (fd < 0) return -1;
  char link[kSelfLink];
  SelfLink(fd, link);
  struct stat st;
  if (Sys.fstatat(AT_FDCWD, link, &st, 0) != 0) {
    Sys.close(fd);
    errno = EOPNOTSUPP;
    return -1;
  }
  return fd;
}

// The unnamed draft, through a descriptor of it, under the name in the
// folder: a link made in one step, which fails with EEXIST when anything
// stands there.
int LinkUnnamed(int fd, int folder, const char* name) {
  char link[kSelfLink];
  SelfLink(fd, link);
  return Sys.linkat(AT_FDCWD, link, folder, name, AT_SYMLINK_FOLLOW);
}

// The named draft goes to a name that held nothing at the walk only while it
// holds nothing still: a rename that refuses to replace, or, on a file
// system without one, a link, which refuses as well, after which the draft's
// own name goes.
int MoveToFreeName(PosixDraft& draft, const char* to) {
  const int folder = draft.place.folder;
  if (Sys.renameat2(folder, draft.name, folder, to, RENAME_NOREPLACE) == 0) {
    draft.named = false;
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return -1;
  return Sys.linkat(folder, draft.name, folder, to, 0);
}

// The file the walk found is replaced only while the name still holds it:
// the same file, of the same owner (a number a removed file gave up may go
// to the next one made). The check comes just before the rename. In a
// shared folder only the file's owner and the folder's owner may remove or
// replace that file, and the walk let through no file there but the
// runner's and the folder owner's, so nobody else can change the name in
// between. In a folder that others may write without the sticky bit, anyone
// who may write it may replace any entry at any moment, and a file of hers
// put there between the check and the rename is replaced: that step is the
// window left. An exchange of the two names, a check and an exchange back
// would close it, but would leave the draft under her name for a moment,
// and for good if she moved her file away in between.
bool StillTheFound(int folder, const char* name, const struct stat& found) {
  struct stat now;
  return Sys.fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == found.st_dev &&
         now.st_ino == found.st_ino && now.st_uid == found.st_uid;
}

// The whole draft takes the named file's place; linked is a descriptor of
// the unnamed one. An unnamed draft that is to replace a file first gets a
// name beside it (the kernel links no file over another): a run killed in
// the next two steps leaves it under that name.
uint16_t PutInPlace(PosixDraft& draft, int linked) {
  PosixPlace& place = draft.place;
  const int folder = place.folder;
  if (!place.exists) {
    const int done = draft.named ? MoveToFreeName(draft, place.last) : LinkUnnamed(linked, folder, place.last);
    return done == 0 ? 0 : PosixCode(errno);
  }
  if (!draft.named) {
    struct Link {
      int fd;
      int folder;
    } link = {linked, folder};
    auto make = [](void* context, const char* name) {
      const Link& l = *static_cast<Link*>(context);
      return LinkUnnamed(l.fd, l.folder, name);
    };
    if (PosixMakeBeside(draft.name, make, &link) != 0) return PosixCode(errno);
    draft.named = true;
  }
  if (!StillTheFound(folder, place.last, place.st)) return kHostAccessDenied;
  if (Sys.renameat(folder, draft.name, folder, place.last) != 0) return PosixCode(errno);
  draft.named = false;
  return 0;
}

}  // namespace

uint16_t PosixCreateDraft(const char* name, HostHandle* handle) {
  PosixDraft& draft = PosixState.draft;
  if (draft.open) return kHostTooManyFiles;
  if (uint16_t code = PosixWalk(name, &draft.place)) return code;
  if (PosixUntouchable(&draft.place)) {
    PosixLeave(&draft.place);
    return kHostAccessDenied;
  }
  draft.fd = CreateUnnamed(draft.place.folder);
  draft.named = false;
  if (draft.fd < 0 && NoUnnamedFiles(errno)) {
    draft.fd = PosixCreateBeside(draft.place.folder, draft.name);
    draft.named = true;
  }
  if (draft.fd < 0) {
    const uint16_t code = PosixCode(errno);
    PosixLeave(&draft.place);
    return code;
  }
  draft.old = PosixHoldOldTarget(draft.place);
  draft.open = true;
  *handle = draft.fd;
  return 0;
}

// The draft takes what the named file had (or what a new file there gets)
// while nobody else can reach it, before it is put in place. Its close comes
// before that, as it tells what a delayed write met; an unnamed draft keeps
// a second descriptor to be linked through.
uint16_t PosixFinishDraft(HostHandle handle, const char*, bool keep) {
  PosixDraft& draft = PosixState.draft;
  if (!draft.open || handle != draft.fd) return kHostBadHandle;
  draft.open = false;
  uint16_t code = 0;
  struct stat own;
  if (keep && Sys.fstat(draft.fd, &own) != 0) code = PosixCode(errno);
  if (keep && code == 0) PosixCarryOldTarget(draft.fd, own, &draft.place, draft.old);
  int linked = -1;
  if (keep && code == 0 && !draft.named && (linked = Sys.dup(draft.fd)) < 0) code = PosixCode(errno);
  if (Sys.close(draft.fd) != 0 && code == 0) code = PosixCode(errno);
  if (keep && code == 0) code = PutInPlace(draft, linked);
  if (linked >= 0) Sys.close(linked);
  if (draft.named) Sys.unlinkat(draft.place.folder, draft.name, 0);
  draft.named = false;
  PosixLetGoOfOldTarget(&draft.old);
  PosixLeave(&draft.place);
  return code;
}
