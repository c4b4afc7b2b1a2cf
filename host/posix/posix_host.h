// The POSIX host's table, which the POSIX entry points hand to the run and
// the check.
#pragma once

#include "host/host.h"

extern const HostTable PosixHost;
