// The Windows host's state: all it keeps between calls, in one object. Every
// member starts as zero, set so when the program is loaded, since it runs no
// constructors of its own; the process's start makes it new, as each run is
// a process.
#pragma once

#include <windows.h>

#include <cstdint>

#include "host/windows/draft.h"
#include "host/windows/move.h"
#include "host/windows/own_files.h"

struct WindowsHostState {
  // The handles the process was given, for the table's standard ones.
  HANDLE standardInput{};
  HANDLE standardOutput{};
  HANDLE standardError{};
  WindowsOwnFiles ownFiles{};
  HANDLE directoryLock{};  // held from holdDirectory to releaseDirectory
  WindowsDraft draft{};
  WindowsMove move{};
  // A template is read 32 KiB at a time.
  uint8_t readArea[32 * 1024]{};
  // Each WriteFile costs more than its bytes: an output's blocks gather here
  // and go out 128 KiB at a time.
  uint8_t gatherArea[128 * 1024]{};
  // A raw copy goes in large blocks.
  uint8_t copyBlock[128 * 1024]{};
};

extern WindowsHostState WindowsState;
