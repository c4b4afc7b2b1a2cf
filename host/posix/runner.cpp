/*
 * The first call asks geteuid; later ones read the state.
 */
#include "host/posix/runner.h"

#include "host/posix/state.h"
#include "host/posix/syscalls.h"

uid_t PosixRunner() {
  return PosixKnown(PosixState.runner, [] { return Sys.geteuid(); });
}
