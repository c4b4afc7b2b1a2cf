// The Windows host: its table, and the start-up that completes it before a
// run.
#pragma once

#include "host/host.h"

// Its standard handles are known only once the process runs.
extern HostTable WindowsHost;

// Fills in the standard handles.
void WindowsHostStart();
