// The Windows host's directory lock: runs in one directory are kept apart by
// a mutex named after the directory, so that no file is made for it.
#pragma once

#include <windows.h>

#include "host/host.h"

// lock: the mutex while it is held, else null.
uint16_t WindowsHoldDirectory(HANDLE& lock, bool wait);
uint16_t WindowsReleaseDirectory(HANDLE& lock);
