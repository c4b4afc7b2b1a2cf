// The target an output is compared with for --keep-unchanged, opened as
// the rename would find it.
#pragma once

#include "host/host.h"

uint16_t PosixOpenCompared(HostHandle handle, const char* target, HostHandle* opened);
