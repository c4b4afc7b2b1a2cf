/*
 * Folds many errno values into the few codes the host knows.
 */
#include "host/posix/error_code.h"

#include <errno.h>

#include "host/host.h"

uint16_t PosixCode(int error) {
  switch (error) {
    case ENOENT: return kHostFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: return kHostPathNotFound;
    case EMFILE: case ENFILE: return kHostTooManyFiles;
    // EEXIST comes here when a draft's link finds its name taken.
    case EACCES: case EPERM: case EISDIR: case EROFS: case ELOOP: case EEXIST: case ETXTBSY:
      return kHostAccessDenied;
    case EBADF: return kHostBadHandle;
    // ENOSPC and EIO, for example, end here.
    default: return kHostFailed;
  }
}
