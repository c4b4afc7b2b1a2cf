// The raw copy between two open files.
#pragma once

#include "host/host.h"

// Copies up to n bytes between two open files.
uint16_t PosixCopy(HostHandle from, HostHandle to, uint64_t n, uint64_t* copied);
