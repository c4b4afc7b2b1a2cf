/*
 * Binds the table's entries to the C library's functions, or to a small wrapper where the
 * library's does not fit or is lacking. Sys can be written to, so replacing an entry changes that
 * call for whoever makes it through the table.
 */
#include "host/posix/syscalls.h"

#include <fcntl.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

namespace {

// open and openat are variadic in the library, so their addresses do not fit the table's pointers;
// the mode passed on counts only when a file is created.
int Open(const char* name, int flags, mode_t mode) { return ::open(name, flags, mode); }
int OpenAt(int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); }

// The C library has no call for it yet; its number is the same on every
// architecture of the common system-call table.
constexpr long kListXattrAt = 465;

// syscall gives -1 and sets errno on failure, as the library's own functions do.
ssize_t ListXattrAt(int folder, const char* name, char* names, size_t n) {
  return syscall(kListXattrAt, folder, name, AT_SYMLINK_NOFOLLOW, names, n);
}

}  // namespace

// The designators must keep the struct's order, and an entry left out would be a null pointer.
PosixSyscalls Sys = {
    .open = Open,
    .openat = OpenAt,
    .fstatat = ::fstatat,
    .readlinkat = ::readlinkat,
    .renameat = ::renameat,
    .renameat2 = ::renameat2,
    .unlinkat = ::unlinkat,
    .read = ::read,
    .lseek = ::lseek,
    .write = ::write,
    .close = ::close,
    .stat = ::stat,
    .lstat = ::lstat,
    .faccessat = ::faccessat,
    .fstat = ::fstat,
    .statx = ::statx,
    .unlink = ::unlink,
    .linkat = ::linkat,
    .dup = ::dup,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .flistxattr = ::flistxattr,
    .listxattrat = ListXattrAt,
    .fgetxattr = ::fgetxattr,
    .fsetxattr = ::fsetxattr,
    .fremovexattr = ::fremovexattr,
    .flock = ::flock,
    .ftruncate = ::ftruncate,
    .statfs = ::statfs,
    .fstatfs = ::fstatfs,
    .getcwd = ::getcwd,
    .copy_file_range = ::copy_file_range,
    .getdents64 = ::getdents64,
    .readlink = ::readlink,
    .realpath = ::realpath,
    .nanosleep = ::nanosleep,
    .clock_gettime = ::clock_gettime,
    .execv = ::execv,
    .umask = ::umask,
    .getpid = ::getpid,
    .geteuid = ::geteuid,
    .time = ::time,
};
