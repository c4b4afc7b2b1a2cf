// The DOS host's table, which PELMORAN.COM's start-up hands to the run.
#pragma once

#include "host/host.h"

extern const HostTable DosHost;
