// The host's error codes for the system's errno values.
#pragma once

#include <cstdint>

// The host's code for an errno value.
uint16_t PosixCode(int error);
