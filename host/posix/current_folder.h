// The current folder, as the system's services show it: drive C: and the
// path from the root, each slash a backslash.
#pragma once

#include <cstdint>

uint16_t PosixCurrentDir(char* buffer, uint16_t capacity, uint16_t* length);
