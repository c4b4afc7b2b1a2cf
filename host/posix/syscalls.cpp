#include "host/posix/syscalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

int Open(const char* name, int flags, mode_t mode) { return ::open(name, flags, mode); }
int OpenAt(int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); }

}  // namespace

PosixSyscalls Sys = {
    .open = Open,
    .openat = OpenAt,
    .fstatat = ::fstatat,
    .readlinkat = ::readlinkat,
    .renameat = ::renameat,
    .unlinkat = ::unlinkat,
    .read = ::read,
    .write = ::write,
    .close = ::close,
    .stat = ::stat,
    .lstat = ::lstat,
    .fstat = ::fstat,
    .unlink = ::unlink,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .flistxattr = ::flistxattr,
    .fgetxattr = ::fgetxattr,
    .fsetxattr = ::fsetxattr,
    .flock = ::flock,
    .ftruncate = ::ftruncate,
    .statfs = ::statfs,
    .fstatfs = ::fstatfs,
    .getcwd = ::getcwd,
    .copy_file_range = ::copy_file_range,
};
