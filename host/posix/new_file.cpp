#include "host/posix/new_file.h"

#include "host/posix/state.h"
#include "host/posix/syscalls.h"

// The umask can only be read by setting it, and is set back at once; no
// call of the tool changes it.
mode_t PosixNewFileMode() {
  return PosixKnown(PosixState.newFileMode, [] {
    const mode_t mask = Sys.umask(0);
    Sys.umask(mask);
    return static_cast<mode_t>(kPosixNewFileBits & ~mask);
  });
}
