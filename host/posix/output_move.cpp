#include "host/posix/output_move.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "host/posix/beside.h"
#include "host/posix/carry.h"
#include "host/posix/copy.h"
#include "host/posix/error_code.h"
#include "host/posix/own_files.h"
#include "host/posix/retry.h"
#include "host/posix/runner.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"
#include "host/posix/walk.h"

namespace {

// The whole file, by the host's raw copy.
bool CopyFile(int from, int to) {
  uint64_t copied = 0;
  return PosixCopy(from, to, ~uint64_t{0}, &copied) == 0;
}

// The output's own name goes once the target has the output, while it still
// names the output.
void DropOutputName(const char* oldName, const struct stat& own) {
  struct stat st;
  if (Sys.lstat(oldName, &st) == 0 && st.st_dev == own.st_dev && st.st_ino == own.st_ino) Sys.unlink(oldName);
}

// Whether another user may put a file of hers under the output's name in the
// run's folder: one that someone else owns, or that others may write (an
// ACL's grants show in the group bits). Asked once a run.
bool RunFolderIsShared() {
  return PosixKnown(PosixState.runFolderShared, [] {
    struct stat st;
    return Sys.fstatat(AT_FDCWD, ".", &st, 0) != 0 || st.st_uid != PosixRunner() ||
           (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  });
}

// The output goes to the target's name: in a folder of the runner's own by a
// rename of its name; in a shared one by its descriptor, linked next to the
// target and renamed over it, so that what moves is the file the run wrote
// whatever stands under its name by then. Answers EXDEV (in errno, with
// false) across file systems.
bool MoveOutput(int fd, const struct stat& own, const char* oldName, const PosixPlace& place) {
  if (!RunFolderIsShared()) return Sys.renameat(AT_FDCWD, oldName, place.folder, place.last) == 0;
  char self[32];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  char temp[kPosixBesideName];
  struct Link {
    const char* self;
    int folder;
  } link = {self, place.folder};
  if (PosixMakeBeside(
          temp,
          [](void* context, const char* name) {
            const Link& l = *static_cast<Link*>(context);
            return Sys.linkat(AT_FDCWD, l.self, l.folder, name, AT_SYMLINK_FOLLOW);
          },
          &link) != 0)
    return false;
  if (Sys.renameat(place.folder, temp, place.folder, place.last) != 0) {
    const int error = errno;
    Sys.unlinkat(place.folder, temp, 0);
    errno = error;
    return false;
  }
  DropOutputName(oldName, own);
  return true;
}

// Across file systems: a copy beside the target, moved over it in one step,
// so that a failed copy leaves nothing at the target and the old file as it
// was. The copy is removed again whenever a step fails.
uint16_t MoveAcross(int from, const struct stat& fromStat, const char* oldName, PosixPlace* place, int old) {
  char temp[kPosixBesideName];
  int to = PosixCreateBeside(place->folder, temp);
  if (to < 0) return PosixCode(errno);
  PosixCarryOldTarget(to, fromStat, place, old);
  bool copied = CopyFile(from, to);
  copied = Sys.close(to) == 0 && copied;
  if (!copied || Sys.renameat(place->folder, temp, place->folder, place->last) != 0) {
    Sys.unlinkat(place->folder, temp, 0);
    return kHostAccessDenied;
  }
  DropOutputName(oldName, fromStat);
  return 0;
}

void ForgetPreparedMove(PosixPreparedMove& prepared) {
  if (prepared.walked) PosixLeave(&prepared.place);
  if (prepared.ready) {
    PosixLetGoOfOldTarget(&prepared.old);
    if (prepared.output >= 0) Sys.close(prepared.output);
    prepared.output = -1;
  }
  prepared.walked = prepared.ready = false;
  prepared.compared = -1;
}

// A walk of its own to the target, in place of whatever was held.
uint16_t WalkTo(PosixPreparedMove& prepared, const char* target) {
  ForgetPreparedMove(prepared);
  const size_t n = strlen(target);
  if (n >= sizeof prepared.target) return kHostPathNotFound;
  if (uint16_t code = PosixWalk(target, &prepared.place)) return code;
  memcpy(prepared.target, target, n + 1);
  prepared.walked = true;
  return 0;
}

// The output under the old name takes over from the old target; where the
// rename fails, it stays the run's own. Answers kHostWriteFault where the way
// that opens the output again is to be taken: across file systems, or where
// the name cannot be seen to hold the output still.
uint16_t MovePrepared(PosixPreparedMove& prepared, const char* oldName) {
  struct stat st;
  if (Sys.lstat(oldName, &st) != 0 || !PosixOwnFile(oldName, st)) return kHostWriteFault;
  if (!MoveOutput(prepared.output, prepared.own, oldName, prepared.place))
    return errno == EXDEV ? kHostWriteFault : PosixCode(errno);
  PosixCarryOldTarget(prepared.output, prepared.own, &prepared.place, prepared.old);
  return 0;
}

// Whether what the compare's walk found still stands at its place: the same
// file, looked at anew, or still nothing. Between the compare and the move
// another user may have put her file under the name in a shared folder,
// which a run without the compare would have walked into and refused.
bool StillStands(PosixPlace& place) {
  if (place.kernelsLink) return false;
  struct stat st;
  if (Sys.fstatat(place.folder, place.last, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT && !place.exists;
  if (!place.exists || S_ISLNK(st.st_mode) || st.st_dev != place.st.st_dev || st.st_ino != place.st.st_ino)
    return false;
  place.st = st;
  return true;
}

}  // namespace

uint16_t PosixWalkForCompare(HostHandle output, const char* target, PosixPlace** place) {
  PosixPreparedMove& prepared = PosixState.prepared;
  if (uint16_t code = WalkTo(prepared, target)) return code;
  prepared.compared = output;
  *place = &prepared.place;
  return 0;
}

void PosixOutputClosed(HostHandle output) {
  PosixPreparedMove& prepared = PosixState.prepared;
  if (prepared.walked && !prepared.ready && prepared.compared == output) ForgetPreparedMove(prepared);
}

// The walk of the compare just before, for this output and target, is taken
// where what it found still stands.
uint16_t PosixPrepareMove(HostHandle handle, const char* target) {
  PosixPreparedMove& prepared = PosixState.prepared;
  const bool walked = prepared.walked && !prepared.ready && prepared.compared == handle &&
                      strcmp(target, prepared.target) == 0 && StillStands(prepared.place);
  if (!walked)
    if (uint16_t code = WalkTo(prepared, target)) return code;
  PosixPlace& place = prepared.place;
  if (PosixUntouchable(&place) || (!PosixLastOwnFile(handle, &prepared.own) && Sys.fstat(handle, &prepared.own) != 0) ||
      (prepared.output = Sys.dup(handle)) < 0) {
    ForgetPreparedMove(prepared);
    return kHostAccessDenied;
  }
  prepared.old = PosixHoldOldTarget(place);
  prepared.ready = true;
  return 0;
}

// Only the file the run made under the old name is moved, and only to a name
// that holds nothing, or a regular file that is not read-only. A target that
// is a symbolic link is written through it, as an open would: the file it
// points to is replaced and the link stays. The target is where the walk
// through the kernel found it, so a link another user planted in a shared
// folder, or that user's file there, is never replaced. The new file keeps
// the old one's permission bits, and its owner and group where the tool may
// set them. Where the move of the output was prepared before its close,
// it is only moved.
uint16_t PosixMoveOutput(const char* oldName, const char* target) {
  PosixPreparedMove& prepared = PosixState.prepared;
  const bool ready = prepared.ready && strcmp(target, prepared.target) == 0;
  const uint16_t moved = ready ? MovePrepared(prepared, oldName) : kHostWriteFault;
  ForgetPreparedMove(prepared);
  if (moved != kHostWriteFault) return moved;
  PosixPlace place;
  if (uint16_t code = PosixWalk(target, &place)) return code;
  if (PosixUntouchable(&place)) {
    PosixLeave(&place);
    return kHostAccessDenied;
  }
  int from = PosixOpen(oldName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0);
  if (from < 0) {
    const int error = errno;
    PosixLeave(&place);
    return PosixCode(error);
  }
  struct stat fromStat;
  uint16_t code = kHostAccessDenied;
  if (Sys.fstat(from, &fromStat) == 0 && PosixOwnFile(oldName, fromStat)) {
    int held = PosixHoldOldTarget(place);
    code = 0;
    if (MoveOutput(from, fromStat, oldName, place))
      PosixCarryOldTarget(from, fromStat, &place, held);
    else
      code = errno == EXDEV ? MoveAcross(from, fromStat, oldName, &place, held) : PosixCode(errno);
    PosixLetGoOfOldTarget(&held);
  }
  Sys.close(from);
  PosixLeave(&place);
  return code;
}
