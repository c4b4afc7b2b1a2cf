// The long-file-name service on POSIX, for the file system that holds the
// current directory. The host keeps no 8.3 aliases, so a short path is the
// name itself. Deletes and renames act on regular files only, and never on a
// read-only one: a device, a directory, a FIFO or a socket is left alone.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <string>

#include "support/host.h"

namespace {

constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kNoSuchFunction = 0x7100;
constexpr uint16_t kLongNames = 0x4000;
constexpr uint16_t kCaseSensitive = 0x0001;
constexpr uint16_t kCasePreserved = 0x0002;

uint16_t DosCode(int error) {
  if (error == ENOENT) return kFileNotFound;
  if (error == ENOTDIR) return kPathNotFound;
  return kAccessDenied;
}

void Fail(LfnRegs& regs, uint16_t code) {
  regs.ax = code;
  regs.carry = true;
}

void Succeed(LfnRegs& regs) { regs.carry = false; }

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

void VolumeInfo(LfnRegs& regs) {
  struct statfs fs;
  if (statfs(".", &fs) != 0) return Fail(regs, DosCode(errno));
  const char* name = FileSystemName(static_cast<long>(fs.f_type));
  size_t room = regs.cx;
  if (regs.esDi != nullptr && room > 0) {
    size_t n = strlen(name);
    if (n >= room) n = room - 1;
    memcpy(regs.esDi, name, n);
    regs.esDi[n] = 0;
  }
  const long maxName = fs.f_namelen > 255 ? 255 : static_cast<long>(fs.f_namelen);
  regs.bx = static_cast<uint16_t>(kCaseSensitive | kCasePreserved | (maxName > 12 ? kLongNames : 0));
  regs.cx = static_cast<uint16_t>(maxName);
  regs.dx = PATH_MAX;
  Succeed(regs);
}

void ShortName(LfnRegs& regs) {
  if ((regs.cx & 0xFF) != 0x01) return Fail(regs, kNoSuchFunction);
  struct stat st;
  if (regs.dsSi[0] == 0 || stat(regs.dsSi, &st) != 0) return Fail(regs, kFileNotFound);
  // The callers provide room for a whole name of 255 bytes and its zero byte.
  size_t n = strnlen(regs.dsSi, 255);
  memcpy(regs.esDi, regs.dsSi, n);
  regs.esDi[n] = 0;
  Succeed(regs);
}

// What may be moved: a regular file, or a symbolic link, which is a name and
// nothing more. What may be deleted or replaced must also not be read-only.
uint16_t Movable(const char* name, bool replacing) {
  struct stat st;
  if (lstat(name, &st) != 0) return DosCode(errno);
  if (S_ISLNK(st.st_mode)) return 0;
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  if (replacing && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kAccessDenied;
  return 0;
}

void Delete(LfnRegs& regs) {
  if (regs.si != 0) return Fail(regs, kNoSuchFunction);
  if (uint16_t code = Movable(regs.dsDx, true)) return Fail(regs, code);
  if (unlink(regs.dsDx) != 0) return Fail(regs, DosCode(errno));
  Succeed(regs);
}

bool CopyFile(int from, int to) {
  static char block[65536];
  for (;;) {
    ssize_t got = read(from, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, block + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

// Across file systems: a copy beside the new name, moved over it in one step,
// so that a failed copy leaves nothing at the new name and the old file as it was.
uint16_t MoveAcross(const char* oldName, const char* newName) {
  std::string target = newName;
  size_t slash = target.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                     ".pelmoran-XXXXXX";
  int from = open(oldName, O_RDONLY | O_CLOEXEC);
  if (from < 0) return DosCode(errno);
  int to = mkstemp(temp.data());
  if (to < 0) {
    int error = errno;
    close(from);
    return DosCode(error);
  }
  struct stat st;
  bool copied = fstat(from, &st) == 0 && fchmod(to, st.st_mode & 07777) == 0 && CopyFile(from, to);
  close(from);
  copied = close(to) == 0 && copied;
  if (!copied || rename(temp.c_str(), newName) != 0) {
    unlink(temp.c_str());
    return kAccessDenied;
  }
  unlink(oldName);
  return 0;
}

void Rename(LfnRegs& regs) {
  const char* oldName = regs.dsDx;
  const char* newName = regs.esDi;
  if (uint16_t code = Movable(oldName, false)) return Fail(regs, code);
  struct stat st;
  if (lstat(newName, &st) == 0) {
    if (uint16_t code = Movable(newName, true)) return Fail(regs, code);
  }
  if (rename(oldName, newName) == 0) return Succeed(regs);
  if (errno != EXDEV) return Fail(regs, DosCode(errno));
  if (uint16_t code = MoveAcross(oldName, newName)) return Fail(regs, code);
  Succeed(regs);
}

}  // namespace

void LfnServiceOfHost(LfnRegs& regs) {
  switch (regs.ax) {
    case 0x71A0: return VolumeInfo(regs);
    case 0x7160: return ShortName(regs);
    case 0x7141: return Delete(regs);
    case 0x7156: return Rename(regs);
    default: return Fail(regs, kNoSuchFunction);
  }
}
