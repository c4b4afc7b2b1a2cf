// What a file that takes a target's place gets: the old target's
// attributes, mode and owner, or, where there was none, what a file made
// anew in that folder gets: the mode under the umask, the folder's group
// where the folder has the set-group-ID bit, and its default ACL.
#pragma once

#include <sys/stat.h>

#include "host/posix/place.h"

// The old target is held open for its attributes from the walk on (-1
// where it has none to give).
int PosixHoldOldTarget(const PosixPlace& place);
void PosixLetGoOfOldTarget(int* old);
void PosixCarryOldTarget(int fd, const struct stat& own, PosixPlace* place, int old);
