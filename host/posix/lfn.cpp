// The long-file-name services on POSIX, for the file system that holds the
// current directory. The host keeps no 8.3 aliases, so a short path is the
// name itself. Deletes and renames act on regular files only, and never on a
// read-only one: a device, a directory, a FIFO or a socket is left alone. A
// rename replaces its target in one step, so the old target stays until the
// new file is in place.
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "host/host.h"
#include "host/posix/compare.h"
#include "host/posix/error_code.h"
#include "host/posix/file_kind.h"
#include "host/posix/lfn.h"
#include "host/posix/output_move.h"
#include "host/posix/syscalls.h"

namespace {

const char* FileSystemName(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    case 0x794C7630: return "overlay";
    case 0x6969: return "nfs";
    case 0x4D44: return "fat";
    case 0x2011BAB0: return "exfat";
    case 0x5346544E: return "ntfs";
    case 0x65735546: return "fuse";
    case 0x01021997: return "9p";
    default: return "posix";
  }
}

}  // namespace

uint16_t PosixLfnVolumeInfo(const char*, char* fsName, uint16_t fsNameSize, uint16_t* flags, uint16_t* maxNameLength,
                            uint16_t* maxPathLength) {
  struct statfs fs;
  if (Sys.statfs(".", &fs) != 0) {
    // The caller reads the three values either way: none of them is offered.
    if (fsName != nullptr && fsNameSize > 0) fsName[0] = 0;
    *flags = 0;
    *maxNameLength = 0;
    *maxPathLength = 0;
    return PosixCode(errno);
  }
  const char* name = FileSystemName(static_cast<long>(fs.f_type));
  if (fsName != nullptr && fsNameSize > 0) {
    size_t n = strlen(name);
    if (n >= fsNameSize) n = fsNameSize - 1;
    memcpy(fsName, name, n);
    fsName[n] = 0;
  }
  const long maxName = fs.f_namelen > 255 ? 255 : static_cast<long>(fs.f_namelen);
  *flags = static_cast<uint16_t>(kVolumeCaseSensitive | kVolumeCasePreserved | (maxName > 12 ? kVolumeLongNames : 0));
  *maxNameLength = static_cast<uint16_t>(maxName);
  *maxPathLength = PATH_MAX;
  return 0;
}

uint16_t PosixLfnShortName(const char* longName, char* result, uint16_t capacity) {
  struct stat st;
  if (longName[0] == 0 || Sys.stat(longName, &st) != 0) return kHostFileNotFound;
  size_t n = strlen(longName);
  if (n >= capacity) return kHostPathNotFound;
  memcpy(result, longName, n + 1);
  return 0;
}

// A regular file that is not read-only, or a symbolic link, which is a name
// and nothing more.
uint16_t PosixLfnDelete(const char* name) {
  struct stat st;
  if (Sys.lstat(name, &st) != 0) return PosixCode(errno);
  if (!S_ISLNK(st.st_mode) && (!S_ISREG(st.st_mode) || PosixReadOnly(st))) return kHostAccessDenied;
  if (Sys.unlink(name) != 0) return PosixCode(errno);
  return 0;
}

// Only the file the run made under the old name is moved.
uint16_t PosixLfnRename(const char* oldName, const char* target) { return PosixMoveOutput(oldName, target); }

uint16_t PosixLfnPrepareMove(HostHandle handle, const char* target) { return PosixPrepareMove(handle, target); }

// An output is compared with its target only where the rename would replace
// it, through the walk that the move then takes.
uint16_t PosixLfnOpenCompared(HostHandle handle, const char* target, HostHandle* opened) {
  return PosixOpenCompared(handle, target, opened);
}
