// The output's move on Windows: the run's own file takes its target's name,
// replacing what stood there in one step where the system can.
#pragma once

#include <windows.h>

#include "host/host.h"
#include "host/windows/own_files.h"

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

// Only a file the run made moves.
uint16_t WindowsRename(WindowsMove& move, WindowsOwnFiles& files, const char* oldName, const char* newName);
