// Names as the host takes them, and the one operation on a bare name.
#pragma once

#include "host/host.h"
#include "support/text.h"

// The name as zero-terminated text, whole: names are never cut. False when the
// name holds a NUL byte, which the host cannot take whole.
bool HostName(const PathStr& name, char (&out)[256]);

// Opens or creates the named file through the host call given; false after
// the failure went to the last I/O status.
bool OpenByName(const PathStr& name, uint16_t (*how)(const char*, HostHandle*), HostHandle& handle);

// Deletes a file of the tool's own, only while the name still holds the file
// the run made under it; a failure goes to the last I/O status.
void EraseOwnFile(const PathStr& name);
