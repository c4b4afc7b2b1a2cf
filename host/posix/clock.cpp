/*
 * Turns monotonic seconds and nanoseconds into milliseconds: 2 and 5000000 give 2005.
 */
#include "host/posix/clock.h"

#include <time.h>

#include "host/posix/syscalls.h"

uint32_t PosixMilliseconds() {
  timespec now{};
  Sys.clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}
