// The checker's questions about names and rights, asked without opening
// anything.
#pragma once

#include "host/host.h"

uint16_t PosixLookUp(const char* name, HostEntry* entry);
uint16_t PosixOwnBlocked(const char* name, bool* blocked);
uint16_t PosixOtherCase(const char* name, char* result, uint16_t capacity);
uint16_t PosixMayAccess(const char* name, HostRight right);
uint16_t PosixOthersTarget(const char* name, bool* others);
