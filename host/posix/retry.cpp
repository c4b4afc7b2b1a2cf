/*
 * Opens and writes through the Sys table, making a call again when a signal broke it off.
 */
#include "host/posix/retry.h"

#include <errno.h>
#include <fcntl.h>

#include "host/posix/syscalls.h"

int PosixOpen(const char* name, int flags, mode_t mode) {
  return PosixRetried([&] { return Sys.open(name, flags | O_NOCTTY | O_CLOEXEC, mode); });
}

size_t PosixWriteAll(int fd, const void* buffer, size_t n) {
  const char* from = static_cast<const char*>(buffer);
  size_t written = 0;
  errno = 0;
  while (written < n) {
    // With n 10 and a first write of 4, the next call offers 6 bytes from offset 4.
    const ssize_t r = PosixRetried([&] { return Sys.write(fd, from + written, n - written); });
    if (r > 0) {
      written += static_cast<size_t>(r);
      continue;
    }
    if (r == 0) errno = 0;  // the file took nothing more, and nothing failed: a short write
    break;
  }
  return written;
}
