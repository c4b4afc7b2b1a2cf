// The system calls of the POSIX host, through one table that a test may
// change, so that the host's own retries and multi-step operations can be
// made to fail at any step.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <time.h>

#include <cstddef>

struct PosixSyscalls {
  int (*open)(const char* name, int flags, mode_t mode);
  int (*openat)(int folder, const char* name, int flags, mode_t mode);
  int (*fstatat)(int folder, const char* name, struct stat* st, int flags);
  ssize_t (*readlinkat)(int folder, const char* name, char* buffer, size_t n);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*renameat2)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
  int (*unlinkat)(int folder, const char* name, int flags);
  ssize_t (*read)(int fd, void* buffer, size_t n);
  off_t (*lseek)(int fd, off_t offset, int whence);
  ssize_t (*write)(int fd, const void* buffer, size_t n);
  int (*close)(int fd);
  int (*stat)(const char* name, struct stat* st);
  int (*lstat)(const char* name, struct stat* st);
  int (*faccessat)(int folder, const char* name, int mode, int flags);
  int (*fstat)(int fd, struct stat* st);
  // What stat tells and more: the marks a file system keeps on a file
  // (immutable, append-only), without opening it.
  int (*statx)(int folder, const char* name, int flags, unsigned mask, struct statx* st);
  int (*unlink)(const char* name);
  int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  int (*dup)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  ssize_t (*flistxattr)(int fd, char* names, size_t n);
  // The extended attributes' names of a folder's entry, never through a
  // link; -1 with ENOSYS on a kernel older than 6.13.
  ssize_t (*listxattrat)(int folder, const char* name, char* names, size_t n);
  ssize_t (*fgetxattr)(int fd, const char* name, void* value, size_t n);
  int (*fsetxattr)(int fd, const char* name, const void* value, size_t n, int flags);
  int (*fremovexattr)(int fd, const char* name);
  int (*flock)(int fd, int how);
  int (*ftruncate)(int fd, off_t length);
  int (*statfs)(const char* name, struct statfs* fs);
  int (*fstatfs)(int fd, struct statfs* fs);
  char* (*getcwd)(char* buffer, size_t n);
  ssize_t (*copy_file_range)(int from, off_t* fromOffset, int to, off_t* toOffset, size_t n, unsigned flags);
  // A folder's entries, as many as fit, in the kernel's own records.
  ssize_t (*getdents64)(int fd, void* entries, size_t n);
  ssize_t (*readlink)(const char* name, char* buffer, size_t n);
  char* (*realpath)(const char* name, char* resolved);
  int (*nanosleep)(const struct timespec* pause, struct timespec* left);
  int (*clock_gettime)(clockid_t clock, struct timespec* now);
  int (*execv)(const char* path, char* const* args);
  // These three cannot fail.
  mode_t (*umask)(mode_t mask);
  pid_t (*getpid)();
  uid_t (*geteuid)();
  time_t (*time)(time_t* now);
};

extern PosixSyscalls Sys;
