// The clock by which the console paces its progress dots.
#pragma once

#include <cstdint>

// Milliseconds that never go back.
uint32_t PosixMilliseconds();
