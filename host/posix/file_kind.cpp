/*
 * Judges a file by its mode bits alone, so an answer is only as fresh as the status passed in.
 */
#include "host/posix/file_kind.h"

bool PosixReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

bool PosixShared(const struct stat& folder) {
  // Mode 1777 passes; 0777 and 1775 do not.
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

HostEntry PosixEntryOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return HostEntry::kDirectory;
  if (S_ISCHR(st.st_mode)) return HostEntry::kDevice;
  if (S_ISBLK(st.st_mode)) return HostEntry::kBlockDevice;
  // Sockets land here too, as does a symlink whose status was taken unfollowed.
  if (!S_ISREG(st.st_mode)) return HostEntry::kPipe;
  return PosixReadOnly(st) ? HostEntry::kReadOnlyFile : HostEntry::kFile;
}
