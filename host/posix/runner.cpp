#include "host/posix/runner.h"

#include "host/posix/syscalls.h"

namespace {

// Asked once; a plain flag, so that the program needs nothing of the C++
// runtime for a static of its own.
uid_t RunnerId = 0;
bool RunnerKnown = false;

}  // namespace

uid_t PosixRunner() {
  if (!RunnerKnown) {
    RunnerId = Sys.geteuid();
    RunnerKnown = true;
  }
  return RunnerId;
}
