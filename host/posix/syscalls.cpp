#include "host/posix/syscalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int Open(const char* name, int flags, mode_t mode) { return ::open(name, flags, mode); }

}  // namespace

PosixSyscalls Sys = {
    .open = Open,
    .read = ::read,
    .write = ::write,
    .close = ::close,
    .stat = ::stat,
    .lstat = ::lstat,
    .fstat = ::fstat,
    .unlink = ::unlink,
    .rename = ::rename,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .flock = ::flock,
    .mkostemp = ::mkostemp,
    .readlink = ::readlink,
    .statfs = ::statfs,
    .fstatfs = ::fstatfs,
    .getcwd = ::getcwd,
    .copy_file_range = ::copy_file_range,
};
