#include "host/posix/new_file.h"

#include "host/posix/syscalls.h"

namespace {

mode_t NewFileMode = 0644;

}  // namespace

mode_t PosixNewFileMode() { return NewFileMode; }

// The umask can only be read by setting it, and is set back at once.
void PosixTakeUmask() {
  const mode_t mask = Sys.umask(0);
  Sys.umask(mask);
  NewFileMode = kPosixNewFileBits & ~mask;
}
