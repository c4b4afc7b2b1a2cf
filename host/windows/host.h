// The Windows host: its table, and the start-up that hands it the standard
// handles before a run.
#pragma once

#include "host/host.h"

extern const HostTable WindowsHost;

// Takes the standard handles the process was given.
void WindowsHostStart();
