#include "host/posix/carry.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include "host/posix/new_file.h"
#include "host/posix/state.h"
#include "host/posix/syscalls.h"
#include "host/posix/walk.h"

namespace {

// The owner and group where the tool may set them, else the group alone.
bool SetOwner(int fd, const struct stat& old) {
  return Sys.fchown(fd, old.st_uid, old.st_gid) == 0 || Sys.fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// The file at the target's name gets the old target's permission bits, owner
// and group, or the bits of a file made anew. Like a write in place, it keeps
// no set-user-ID, set-group-ID or sticky bit. Each is carried over as far as
// the file system and the runner's rights allow: one that refuses a mode
// does not make every target fail.
void CarryModeAndOwner(int fd, const struct stat& from, const struct stat& old, bool oldExists) {
  if (oldExists && (from.st_uid != old.st_uid || from.st_gid != old.st_gid)) SetOwner(fd, old);
  Sys.fchmod(fd, oldExists ? old.st_mode & 0777 : PosixNewFileMode());
}

// The old target's extended attributes, its access ACL among them, as far as
// they can be read and set; the mode carried over after them agrees with the
// ACL. File capabilities are not carried: a write to a file drops them, as
// it drops the set-ID bits, and the output is new content.
constexpr char kCapabilities[] = "security.capability";

void CarryAttributes(int old, int to) {
  if (old < 0) return;
  char (&names)[kPosixAttributeNames] = PosixState.attributeNames;
  char (&value)[kPosixAttributeValue] = PosixState.attributeValue;
  const ssize_t n = Sys.flistxattr(old, names, sizeof names);
  for (ssize_t i = 0; i < n; i += static_cast<ssize_t>(strlen(names + i)) + 1) {
    if (strcmp(names + i, kCapabilities) == 0) continue;
    const ssize_t size = Sys.fgetxattr(old, names + i, value, sizeof value);
    if (size >= 0) Sys.fsetxattr(to, names + i, value, static_cast<size_t>(size), 0);
  }
}

// A new target gets what a file made in its folder gets: that folder's
// default ACL, masked by the mode a new file is made with, or none, and
// nothing of what the output brought from the run's folder. The kernel keeps
// an ACL as a version word and entries of a tag, a permission and an id.
constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";
constexpr uint16_t kAclUserObj = 0x01, kAclGroupObj = 0x04, kAclMask = 0x10, kAclOther = 0x20;
constexpr size_t kAclHeader = 4, kAclEntry = 8;

uint16_t Little16(const char* at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(at[0]) | static_cast<unsigned char>(at[1]) << 8);
}

void MaskAcl(char* acl, size_t n, mode_t mode) {
  bool masked = false;
  for (size_t at = kAclHeader; at + kAclEntry <= n; at += kAclEntry) masked = masked || Little16(acl + at) == kAclMask;
  for (size_t at = kAclHeader; at + kAclEntry <= n; at += kAclEntry) {
    const uint16_t tag = Little16(acl + at);
    uint16_t perm = Little16(acl + at + 2);
    if (tag == kAclUserObj) perm &= (mode >> 6) & 7;
    if (tag == kAclMask || (tag == kAclGroupObj && !masked)) perm &= (mode >> 3) & 7;
    if (tag == kAclOther) perm &= mode & 7;
    acl[at + 2] = static_cast<char>(perm & 0xFF);
    acl[at + 3] = static_cast<char>(perm >> 8);
  }
}

// The default ACL of the folder, into the state's attribute value; its size, or 0.
size_t DefaultAcl(int at) {
  const int folder = Sys.openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folder < 0) return 0;
  const ssize_t n = Sys.fgetxattr(folder, kDefaultAcl, PosixState.attributeValue, sizeof PosixState.attributeValue);
  Sys.close(folder);
  return n > static_cast<ssize_t>(kAclHeader) ? static_cast<size_t>(n) : 0;
}

// Whether the output brought an ACL from the run's folder: asked once a run.
bool RunFolderHasAcl() {
  return PosixKnown(PosixState.runFolderAcl, [] { return DefaultAcl(AT_FDCWD) != 0; });
}

// Before the new mode: the ACL the output brought goes.
void DropAcl(int fd, const PosixPlace& place) {
  if (!place.exists && RunFolderHasAcl()) Sys.fremovexattr(fd, kAccessAcl);
}

// After the new mode, which the folder's ACL then sets anew.
void FolderAcl(int fd, const PosixPlace& place) {
  if (place.exists || (place.folder == AT_FDCWD && !RunFolderHasAcl())) return;
  const size_t n = DefaultAcl(place.folder);
  if (n == 0) return;
  MaskAcl(PosixState.attributeValue, n, kPosixNewFileBits);
  Sys.fsetxattr(fd, kAccessAcl, PosixState.attributeValue, n, 0);
}

// A new target in a folder with the set-group-ID bit gets the folder's group,
// as a file made there does.
void FolderGroup(int fd, const struct stat& st, PosixPlace* place) {
  if (place->exists) return;
  const struct stat* folder = PosixFolderStat(place);
  if (folder != nullptr && (folder->st_mode & S_ISGID) != 0 && st.st_gid != folder->st_gid)
    Sys.fchown(fd, static_cast<uid_t>(-1), folder->st_gid);
}

}  // namespace

// Most files have no attributes, which a question by name tells in one
// call: the size of their list alone, which the kernel tells without
// copying the list out.
int PosixHoldOldTarget(const PosixPlace& place) {
  if (!place.exists) return -1;
  if (!PosixState.noListxattrAt) {
    const ssize_t n = Sys.listxattrat(place.folder, place.last, nullptr, 0);
    if (n == 0 || (n < 0 && errno == ENOTSUP)) return -1;
    if (n < 0 && errno == ENOSYS) PosixState.noListxattrAt = true;
  }
  return Sys.openat(place.folder, place.last, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
}

void PosixLetGoOfOldTarget(int* old) {
  if (*old >= 0) Sys.close(*old);
  *old = -1;
}

// The attributes first, then the mode and owner that agree with them.
void PosixCarryOldTarget(int fd, const struct stat& own, PosixPlace* place, int old) {
  CarryAttributes(old, fd);
  DropAcl(fd, *place);
  CarryModeAndOwner(fd, own, place->st, place->exists);
  FolderGroup(fd, own, place);
  FolderAcl(fd, *place);
}
