#include "host/posix/compare.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/error_code.h"
#include "host/posix/output_move.h"
#include "host/posix/syscalls.h"
#include "host/posix/walk.h"

// Only a target that the rename would replace is compared, where the walk
// found it and through a descriptor of the file found there: a FIFO, a
// device, another user's file or link in a shared folder is never opened, so
// that the run neither waits on it nor learns what it holds, and the rename
// then refuses it as it would without the compare. The walk stays for the
// move, and goes with the output's close where nothing moves.
uint16_t PosixOpenCompared(HostHandle handle, const char* target, HostHandle* opened) {
  PosixPlace* found = nullptr;
  if (uint16_t code = PosixWalkForCompare(handle, target, &found)) return code;
  PosixPlace& place = *found;
  if (!place.exists || PosixUntouchable(&place)) return kHostFileNotFound;
  const int fd = Sys.openat(place.folder, place.last, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return PosixCode(errno);
  struct stat st;
  uint16_t code = 0;
  if (Sys.fstat(fd, &st) != 0)
    code = PosixCode(errno);
  else if (!S_ISREG(st.st_mode) || st.st_dev != place.st.st_dev || st.st_ino != place.st.st_ino)
    code = kHostFileNotFound;
  else if (Sys.lseek(handle, 0, SEEK_SET) != 0)
    code = PosixCode(errno);
  if (code != 0) {
    Sys.close(fd);
    return code;
  }
  *opened = fd;
  return 0;
}
