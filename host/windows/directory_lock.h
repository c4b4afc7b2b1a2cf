// The Windows host's directory lock: runs in one directory are kept apart by
// a mutex named after the directory, so that no file is made for it.
#pragma once

#include "host/host.h"

uint16_t WindowsHoldDirectory(bool wait);
uint16_t WindowsReleaseDirectory();
