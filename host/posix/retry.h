// The system calls that a signal may break off, made again until they are
// done.
#pragma once

#include <errno.h>
#include <sys/types.h>

#include <cstddef>

// The call, made again for as long as a signal breaks it off before it did
// anything; its answer.
template <typename Call>
auto PosixRetried(Call call) {
  for (;;) {
    const auto answer = call();
    if (answer >= 0 || errno != EINTR) return answer;
  }
}

// Opens a file as every open of the host does: never as the controlling
// terminal, closed on exec, and again when a signal broke the call off.
int PosixOpen(const char* name, int flags, mode_t mode);

// Writes n bytes, going on after a signal and after a partial write; returns
// how many went out. When fewer did, errno holds the failure, or 0 when the
// file took no more bytes without one.
size_t PosixWriteAll(int fd, const void* buffer, size_t n);
