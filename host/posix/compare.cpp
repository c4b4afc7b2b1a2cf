#include "host/posix/compare.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include "host/posix/error_code.h"
#include "host/posix/output_move.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"
#include "host/posix/walk.h"

namespace {

// Both files are read from their start, each block at its own offset, with
// pread, which leaves the output's position as its writes left it.

// Up to n bytes from the offset on, fewer only at the file's end; -1 when a
// read fails.
ssize_t ReadAt(int fd, uint8_t* block, size_t n, off_t at) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = Sys.pread(fd, block + got, n - got, at + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

uint16_t SameBlocks(int output, int target, off_t size, bool* same) {
  uint8_t (&OutputBlock)[sizeof PosixState.outputBlock] = PosixState.outputBlock;
  uint8_t (&TargetBlock)[sizeof PosixState.targetBlock] = PosixState.targetBlock;
  for (off_t at = 0; at < size; at += static_cast<off_t>(sizeof OutputBlock)) {
    const size_t n = size - at < static_cast<off_t>(sizeof OutputBlock) ? static_cast<size_t>(size - at)
                                                                        : sizeof OutputBlock;
    const ssize_t a = ReadAt(output, OutputBlock, n, at);
    if (a < 0) return PosixCode(errno);
    const ssize_t b = ReadAt(target, TargetBlock, n, at);
    if (b < 0) return PosixCode(errno);
    if (static_cast<size_t>(a) != n || static_cast<size_t>(b) != n || memcmp(OutputBlock, TargetBlock, n) != 0)
      return 0;
  }
  *same = true;
  return 0;
}

}  // namespace

// Only a target that the rename would replace is compared, where the walk
// found it and through a descriptor of the file found there: a FIFO, a
// device, another user's file or link in a shared folder is never opened, so
// that the run neither waits on it nor learns what it holds, and the rename
// then refuses it as it would without the compare. The walk stays for the
// move where the bytes differ.
uint16_t PosixCompareWithTarget(HostHandle handle, const char* target, bool* same) {
  *same = false;
  PosixPlace* found = nullptr;
  if (uint16_t code = PosixWalkForCompare(handle, target, &found)) return code;
  PosixPlace& place = *found;
  if (!place.exists || PosixUntouchable(&place)) return 0;
  struct stat out, st;
  if (Sys.fstat(handle, &out) != 0) return PosixCode(errno);
  if (out.st_size != place.st.st_size) return 0;
  const int fd = Sys.openat(place.folder, place.last, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return PosixCode(errno);
  uint16_t code = 0;
  if (Sys.fstat(fd, &st) != 0)
    code = PosixCode(errno);
  else if (S_ISREG(st.st_mode) && st.st_dev == place.st.st_dev && st.st_ino == place.st.st_ino &&
           st.st_size == out.st_size)
    code = SameBlocks(handle, fd, out.st_size, same);
  Sys.close(fd);
  if (*same) PosixForgetPreparedMove();
  return code;
}

