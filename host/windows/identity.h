// What a name reaches on Windows: a file by its volume and file index, as
// the run's own files and the drafts are known, and the table's identify.
#pragma once

#include <windows.h>

#include "host/host.h"

struct FileIdentity {
  DWORD volume = 0, indexHigh = 0, indexLow = 0;
};

bool SameFile(const FileIdentity& a, const FileIdentity& b);

// What stands under the name, links not followed; false when nothing does.
bool IdentityOf(const char* name, FileIdentity* identity);

FileIdentity IdentityIn(const BY_HANDLE_FILE_INFORMATION& info);

// True when the file open under the handle is known by the name itself. A
// link that the system resolves without showing it as one (as a POSIX
// symbolic link under wine) leads to a file of another name.
bool KnownByName(HANDLE h, const char* name);

// The identity of what stands under the name, links not followed; false when
// it is not a plain file with a single link.
bool PlainFile(const char* name, BY_HANDLE_FILE_INFORMATION& info);

// The table's identify: what an open of the name reaches, through any link
// the system follows.
uint16_t WindowsIdentify(const char* name, HostIdentity* identity);
