// What a file is, as the host's rules tell files apart by their status.
#pragma once

#include <sys/stat.h>

#include "host/host.h"

// A file without a single write permission bit: read-only for every user,
// root included, as the read-only attribute is on DOS.
bool PosixReadOnly(const struct stat& st);

// A shared folder: sticky, and writable by all.
bool PosixShared(const struct stat& folder);

// What stands there, as the checker and the guard name it.
HostEntry PosixEntryOf(const struct stat& st);
