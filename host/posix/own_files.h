// The files of the tool's own under its fixed names (the run log, the
// temporary output): made anew, never through a link nor over another's
// file, and known by device and inode, so that only they are ever deleted
// again under such a name.
#pragma once

#include <sys/stat.h>

#include "host/host.h"

// The entries createOwn and removeOwn.
uint16_t PosixCreateOwn(const char* name, bool ownerOnly, HostHandle* handle);
uint16_t PosixRemoveOwn(const char* name);

// True when the name still holds the regular, single-linked file that the
// run made under it with createOwn.
bool PosixOwnFile(const char* name, const struct stat& st);

// True when the file is one that createOwn made in this run (the log, the
// temporary output): no target, whatever name leads to it.
bool PosixRunsOwn(const struct stat& st);

// The status of the file that createOwn made last under this descriptor, as
// it was made; false once the descriptor is closed, or for another one.
bool PosixLastOwnFile(int fd, struct stat* st);

// The descriptor is being closed.
void PosixForgetOwnDescriptor(int fd);

// What createOwn may delete to make its file anew under a fixed name: a
// stale regular file with a single link that is not read-only, as lstat
// tells it.
bool PosixStaleOwnFile(const struct stat& st);

// A file in a folder with the sticky bit that the runner may not delete, or
// that belongs, in a shared folder, neither to the runner nor to the
// folder's owner: root, whom the kernel lets delete it, leaves it alone all
// the same.
bool PosixKeptBySticky(const struct stat& st, const struct stat& folder);
