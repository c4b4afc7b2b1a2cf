// The compare of an output with the target it would replace, for
// --keep-unchanged.
#pragma once

#include "host/host.h"

uint16_t PosixCompareWithTarget(HostHandle handle, const char* target, bool* same);
