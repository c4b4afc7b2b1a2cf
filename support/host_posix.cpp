// The host table on POSIX. The host decisions live here: names whole, a file
// without write permission bits read-only for every user (root included), no
// size for pipes and devices, the current directory shown as drive C:.
#include "support/host_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/host.h"

void LfnServiceOfHost(LfnRegs& regs);

namespace {

int gArgc = 0;
char** gArgv = nullptr;

uint16_t Code(int error) {
  uint16_t code = static_cast<uint16_t>(error);
  return code != 0 ? code : EIO;
}

// An existing file without a single write permission bit.
bool ReadOnly(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

uint16_t OpenWith(const char* name, int flags, HostHandle* handle) {
  for (;;) {
    int fd = ::open(name, flags | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *handle = fd;
      return 0;
    }
    if (errno != EINTR) return Code(errno);
  }
}

// A directory opens for reading on POSIX; the file services of the system
// refuse it, as they refuse it for reading and writing.
uint16_t OpenRead(const char* name, HostHandle* handle) {
  uint16_t code = OpenWith(name, O_RDONLY, handle);
  struct stat st;
  if (code == 0 && fstat(*handle, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(*handle);
    return EISDIR;
  }
  return code;
}

// A read-only file is refused as the system refuses it, and what passes is
// opened for reading only: a FIFO then ends when its writer closes it.
uint16_t Open(const char* name, HostHandle* handle) {
  if (ReadOnly(name)) return EACCES;
  return OpenRead(name, handle);
}

uint16_t Create(const char* name, HostHandle* handle) {
  if (ReadOnly(name)) return EACCES;
  return OpenWith(name, O_WRONLY | O_CREAT | O_TRUNC, handle);
}

uint16_t Read(HostHandle handle, void* buffer, uint16_t n, uint16_t* got) {
  *got = 0;
  for (;;) {
    ssize_t r = ::read(handle, buffer, n);
    if (r >= 0) {
      *got = static_cast<uint16_t>(r);
      return 0;
    }
    if (errno != EINTR) return Code(errno);
  }
}

// Writes all n bytes; a failure after some bytes went out is a short write.
uint16_t Write(HostHandle handle, const void* buffer, uint16_t n, uint16_t* done) {
  const char* from = static_cast<const char*>(buffer);
  uint16_t written = 0;
  while (written < n) {
    ssize_t r = ::write(handle, from + written, n - written);
    if (r > 0) {
      written = static_cast<uint16_t>(written + r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (written > 0 || r == 0) break;
    *done = 0;
    return Code(errno);
  }
  *done = written;
  return 0;
}

uint16_t Close(HostHandle handle) {
  // The descriptor is gone after close, also when close reports EINTR.
  if (::close(handle) != 0 && errno != EINTR) return Code(errno);
  return 0;
}

uint16_t Remove(const char* name) {
  if (ReadOnly(name)) return EACCES;
  if (::unlink(name) != 0) return Code(errno);
  return 0;
}

uint16_t Size(HostHandle handle, uint64_t* size, bool* hasSize) {
  struct stat st;
  *size = 0;
  *hasSize = false;
  if (fstat(handle, &st) != 0) return Code(errno);
  if (S_ISREG(st.st_mode)) {
    *size = static_cast<uint64_t>(st.st_size);
    *hasSize = true;
  }
  return 0;
}

uint16_t Copy(const char* text, char* buffer, uint16_t capacity, uint16_t* length) {
  uint16_t n = 0;
  while (n < capacity && text[n] != 0) {
    buffer[n] = text[n];
    ++n;
  }
  *length = n;
  return 0;
}

uint16_t CommandTail(char* buffer, uint16_t capacity, uint16_t* length) {
  uint16_t n = 0;
  for (int i = 1; i < gArgc && n < capacity; ++i) {
    if (i > 1) buffer[n++] = ' ';
    uint16_t part = 0;
    Copy(gArgv[i], buffer + n, static_cast<uint16_t>(capacity - n), &part);
    n = static_cast<uint16_t>(n + part);
  }
  *length = n;
  return 0;
}

uint16_t CurrentDir(char* buffer, uint16_t capacity, uint16_t* length) {
  static char path[PATH_MAX];
  if (getcwd(path, sizeof path) == nullptr) return Code(errno);
  buffer[0] = 'C';
  buffer[1] = ':';
  buffer[2] = '\\';
  uint16_t n = 3;
  for (const char* p = path[0] == '/' ? path + 1 : path; *p != 0 && n < capacity; ++p)
    buffer[n++] = *p == '/' ? '\\' : *p;
  *length = n;
  return 0;
}

[[noreturn]] void Exit(int status) { ::exit(status); }

}  // namespace

HostTable Host = {
    Open, OpenRead, Create, Read, Write, Close, Remove, Size,
    CommandTail, CurrentDir, LfnServiceOfHost, Exit,
    STDIN_FILENO, STDOUT_FILENO,
};

void PosixHostStart(int argc, char** argv) {
  gArgc = argc;
  gArgv = argv;
  // A closed console pipe and a file-size limit are failed writes, reported
  // as such, not the end of the run.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}
