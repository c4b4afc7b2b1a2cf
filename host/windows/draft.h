// The drafts of the Windows host: a new file beside the one it replaces,
// moved onto it in one step once it is whole.
#pragma once

#include <windows.h>

#include "host/host.h"
#include "host/windows/identity.h"

// The draft being written; all zero while there is none.
struct WindowsDraft {
  bool open;
  bool found;  // a file stood under the name
  FileIdentity identity;
  HANDLE handle;
  char name[MAX_PATH];
};

uint16_t WindowsCreateDraft(WindowsDraft& draft, const char* name, HostHandle* handle);
uint16_t WindowsFinishDraft(WindowsDraft& draft, HostHandle handle, const char* name, bool keep);
