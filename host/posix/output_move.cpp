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
int RunFolderShared = -1;

bool RunFolderIsShared() {
  if (RunFolderShared < 0) {
    struct stat st;
    RunFolderShared = Sys.fstatat(AT_FDCWD, ".", &st, 0) != 0 || st.st_uid != PosixRunner() ||
                      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  }
  return RunFolderShared == 1;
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

// The target an open output of the run's own is compared with and made ready
// for before its close, where one walk found it, and the output as its
// descriptor told: the rename that follows takes them from here and opens
// nothing again.
struct PreparedMove {
  bool walked = false;  // place holds the walk to target
  bool ready = false;   // and the output is ready to replace what it found
  char target[PATH_MAX];
  PosixPlace place;
  int compared = -1;  // the output the walk was made for, by the compare
  struct stat own;
  int output = -1;  // the output, open past its close, to be moved and given the old target's mode
  int old = -1;     // the old target, held for its attributes
};
PreparedMove Prepared;

void ForgetPreparedMove() {
  if (Prepared.walked) PosixLeave(&Prepared.place);
  if (Prepared.ready) {
    PosixLetGoOfOldTarget(&Prepared.old);
    if (Prepared.output >= 0) Sys.close(Prepared.output);
    Prepared.output = -1;
  }
  Prepared.walked = Prepared.ready = false;
  Prepared.compared = -1;
}

// A walk of its own to the target, in place of whatever was held.
uint16_t WalkTo(const char* target) {
  ForgetPreparedMove();
  const size_t n = strlen(target);
  if (n >= sizeof Prepared.target) return kHostPathNotFound;
  if (uint16_t code = PosixWalk(target, &Prepared.place)) return code;
  memcpy(Prepared.target, target, n + 1);
  Prepared.walked = true;
  return 0;
}

// The output under the old name takes over from the old target; where the
// rename fails, it stays the run's own. Answers kHostWriteFault where the way
// that opens the output again is to be taken: across file systems, or where
// the name cannot be seen to hold the output still.
uint16_t MovePrepared(const char* oldName) {
  struct stat st;
  if (Sys.lstat(oldName, &st) != 0 || !PosixOwnFile(oldName, st)) return kHostWriteFault;
  if (!MoveOutput(Prepared.output, Prepared.own, oldName, Prepared.place))
    return errno == EXDEV ? kHostWriteFault : PosixCode(errno);
  PosixCarryOldTarget(Prepared.output, Prepared.own, &Prepared.place, Prepared.old);
  return 0;
}

}  // namespace

uint16_t PosixWalkForCompare(HostHandle output, const char* target, PosixPlace** place) {
  if (uint16_t code = WalkTo(target)) return code;
  Prepared.compared = output;
  *place = &Prepared.place;
  return 0;
}

void PosixForgetPreparedMove() { ForgetPreparedMove(); }

// The walk of the compare just before, for this output and target, is taken
// as it is.
uint16_t PosixPrepareMove(HostHandle handle, const char* target) {
  const bool walked = Prepared.walked && !Prepared.ready && Prepared.compared == handle &&
                      strcmp(target, Prepared.target) == 0;
  if (!walked)
    if (uint16_t code = WalkTo(target)) return code;
  PosixPlace& place = Prepared.place;
  if (PosixUntouchable(&place) || (!PosixLastOwnFile(handle, &Prepared.own) && Sys.fstat(handle, &Prepared.own) != 0) ||
      (Prepared.output = Sys.dup(handle)) < 0) {
    ForgetPreparedMove();
    return kHostAccessDenied;
  }
  Prepared.old = PosixHoldOldTarget(place);
  Prepared.ready = true;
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
  if (Prepared.ready && strcmp(target, Prepared.target) == 0) {
    const uint16_t code = MovePrepared(oldName);
    ForgetPreparedMove();
    if (code != kHostWriteFault) return code;
  }
  ForgetPreparedMove();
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
