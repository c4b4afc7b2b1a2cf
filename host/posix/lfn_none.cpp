// The long-file-name services of a system that has none: every one of them
// answers that it is missing.
#include "host/posix/lfn.h"

uint16_t PosixLfnVolumeInfo(const char*, char*, uint16_t, uint16_t*, uint16_t*, uint16_t*) { return kLfnMissing; }

uint16_t PosixLfnShortName(const char*, char*, uint16_t) { return kLfnMissing; }

uint16_t PosixLfnDelete(const char*) { return kLfnMissing; }

uint16_t PosixLfnRename(const char*, const char*) { return kLfnMissing; }
uint16_t PosixLfnPrepareMove(HostHandle, const char*) { return kLfnMissing; }

uint16_t PosixLfnOpenCompared(HostHandle, const char*, HostHandle*) { return kHostFileNotFound; }
