#include "host/posix/folder_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>

#include "host/host.h"
#include "host/posix/error_code.h"
#include "host/posix/files.h"
#include "host/posix/retry.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"

// A lock on the directory itself: it ends with the process, however that
// ends. A directory that cannot be read cannot be locked; where the file
// system has no locks the run goes on unguarded.
uint16_t PosixHoldDirectory(bool wait) {
  if (PosixState.directoryHeld) return 0;
  const int fd = PosixOpen(".", O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return PosixCode(errno);
  if (PosixRetried([&] { return Sys.flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)); }) != 0) {
    const int error = errno;
    Sys.close(fd);
    return error == EWOULDBLOCK ? kHostLockViolation : PosixCode(error);
  }
  PosixState.directoryHeld = true;
  PosixState.heldDirectory = fd;
  return 0;
}

// Closing the directory lets go of its lock.
uint16_t PosixReleaseDirectory() {
  if (!PosixState.directoryHeld) return kHostBadHandle;
  PosixState.directoryHeld = false;
  return PosixClose(PosixState.heldDirectory);
}
