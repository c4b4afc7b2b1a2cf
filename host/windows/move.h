// The output's move on Windows: the run's own file takes its target's name,
// replacing what stood there in one step where the system can.
#pragma once

#include <windows.h>

#include "host/host.h"

// A full path of a long name in a long folder may be longer than MAX_PATH.
constexpr DWORD kLongestPath = 1024;

// What the system is handed to rename a file held open, with room for the
// new name whole.
struct RenameRequest {
  FILE_RENAME_INFO info;
  WCHAR room[kLongestPath];
};

struct WindowsMove {
  RenameRequest request;
  WCHAR wideName[kLongestPath];
};

uint16_t WindowsRename(const char* oldName, const char* newName);
