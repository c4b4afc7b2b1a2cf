// What a name reaches, for the run's guard.
#pragma once

#include "host/host.h"

uint16_t PosixIdentify(const char* name, HostIdentity* identity);
