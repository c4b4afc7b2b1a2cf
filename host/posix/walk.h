// The walk to a target through the kernel: one part of the name at a time,
// each folder held open, every symbolic link on the way followed as an open
// would follow it, so that what is written or replaced is the file the walk
// found and no link swapped in later.
#pragma once

#include "host/posix/place.h"

#include <cstdint>

// Every link on the way is followed, the last one too, except one that
// another user planted in a shared folder, which refuses the walk. The
// kernel's own links (in /proc) name what the kernel holds, a pipe or a
// deleted file, not a path: the kernel follows them, and a last one stays
// the name the open takes.
uint16_t PosixWalk(const char* name, PosixPlace* place);

// A name of a file in the current directory itself: no slash, and no longer
// than one name may be.
bool PosixPlainName(const char* name);

// Lets go of the folder the walk holds.
void PosixLeave(PosixPlace* place);

// What the folder is, or null when it cannot be told.
const struct stat* PosixFolderStat(PosixPlace* place);

// A file in a shared folder that belongs neither to the runner nor to the
// folder's owner: no target of the run's, as the kernel's rule has it.
bool PosixOthersFile(PosixPlace* place);

// What the walk found that nothing of the tool may replace: anything but a
// regular file that is not read-only, a file of the run's own, another
// user's file in a shared folder, or one of the kernel's own links.
bool PosixUntouchable(PosixPlace* place);
