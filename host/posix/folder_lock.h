// The lock on the current folder that keeps every other run of the tool away
// from its fixed names there while a run holds it.
#pragma once

#include <cstdint>

uint16_t PosixHoldDirectory(bool wait);
uint16_t PosixReleaseDirectory();
