/*
 * Takes the running program's folder from /proc/self/exe and executes its neighbour there; a
 * return means failure.
 */
#include "host/posix/start_beside.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "host/posix/syscalls.h"

int PosixStartBeside(const char* program, char* const* args) {
  char self[PATH_MAX];
  // readlink adds no ending zero, so one byte is kept for it.
  const ssize_t n = Sys.readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return errno;
  self[n] = 0;
  const char* slash = strrchr(self, '/');
  char path[PATH_MAX];
  // From /opt/a/tool, the six characters before the slash and x give /opt/a/x.
  if (slash == nullptr ||
      snprintf(path, sizeof path, "%.*s/%s", static_cast<int>(slash - self), self, program) >= static_cast<int>(sizeof path))
    return ENAMETOOLONG;
  Sys.execv(path, args);
  return errno;
}
