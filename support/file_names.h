// Names as the host takes them, and the one operation on a bare name.
#pragma once

#include "host/host.h"
#include "support/io_status.h"
#include "support/text.h"

// A name as text and one zero byte, as the host and its long-file-name
// services take it.
struct CName {
  char text[256];
};

// Copies the text and appends the zero byte, whole: names are never cut, and
// a 255-byte name fills all 256. False when the text holds a NUL byte, so that
// the host would see only a part of the name.
bool ToCName(const PathStr& name, CName& out);

// The bytes before the first zero byte.
PathStr FromCName(const char* name);

// The name as the host takes it; false, with the refusal in the last I/O
// status, when it cannot be handed over whole.
bool HostName(IoState& io, const PathStr& name, CName& host);

// A host call that opens or creates the named file.
using HostCall = uint16_t (*)(IoState& io, const char* name, HostHandle* handle);

// Opens or creates the named file through the host call given; false after
// the failure went to the last I/O status. The empty name stands for the
// standard handle given, which is taken as it is: standard tells.
bool OpenByName(IoState& io, const PathStr& name, HostCall how, HostHandle standardHandle, HostHandle& handle,
                bool& standard);

// Deletes a file of the tool's own, only while the name still holds the file
// the run made under it; a failure goes to the last I/O status.
void EraseOwnFile(IoState& io, const PathStr& name);

// What stands under the name, asked without opening it: 0 and the entry, or
// the host's code (a name with a NUL byte stands for nothing).
uint16_t LookUpName(const HostTable& host, const PathStr& name, HostEntry& entry);

// True when something stands under one of the tool's fixed names that the
// run will not make its own: a link, a FIFO, a second hard link, a file it
// may not delete.
bool OwnNameBlocked(const HostTable& host, const PathStr& name);

// True when the name, as a run takes it to a target, leads to another user's
// file or link in a shared folder, which the run leaves alone.
bool OthersTarget(const HostTable& host, const PathStr& name);

// True when the host tells that the user lacks the right; false when the
// user has it or the host cannot tell.
bool RightDenied(const HostTable& host, const PathStr& name, HostRight right);

// 0 with the name of an existing file that differs from the name in letter
// case alone; kHostFileNotFound when there is none, another code of the host
// when its directory cannot be read to tell.
uint16_t OtherCaseName(const HostTable& host, const PathStr& name, PathStr& other);
