/*
 * Fetches the path into PosixState's buffer, then rewrites it for the caller, who gets a length
 * but no terminating null.
 */
#include "host/posix/current_folder.h"

#include <errno.h>
#include <limits.h>

#include "host/posix/error_code.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"

uint16_t PosixCurrentDir(char* buffer, uint16_t capacity, uint16_t* length) {
  char (&path)[PATH_MAX] = PosixState.currentDir;
  if (Sys.getcwd(path, sizeof path) == nullptr) return PosixCode(errno);
  buffer[0] = 'C';
  buffer[1] = ':';
  buffer[2] = '\\';
  uint16_t n = 3;
  for (const char* p = path[0] == '/' ? path + 1 : path; *p != 0 && n < capacity; ++p)
    buffer[n++] = *p == '/' ? '\\' : *p;
  *length = n;
  return 0;
}
