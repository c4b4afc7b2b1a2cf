// The files of the run's own on Windows, under the tool's fixed names: made
// anew only over a plain file, and deleted or moved away only while the
// name still holds the file the run made.
#pragma once

#include <windows.h>

#include "host/host.h"
#include "host/own_files.h"
#include "host/windows/identity.h"

// Names do not tell case.
bool SameNameIgnoringCase(const char* a, const char* b);
using WindowsOwnFiles = OwnFileTable<FileIdentity, SameNameIgnoringCase>;

// Whether the file described is the one the run made under the name.
bool MadeByRun(WindowsOwnFiles& files, const char* name, const BY_HANDLE_FILE_INFORMATION& info);

uint16_t WindowsCreateOwn(WindowsOwnFiles& files, const char* name, HostHandle* handle);
uint16_t WindowsOwnBlocked(const char* name, bool* blocked);
uint16_t WindowsRemoveOwn(WindowsOwnFiles& files, const char* name);
