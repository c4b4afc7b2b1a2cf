// What the process is given: the words of its command line and the current
// directory.
#pragma once

#include "host/host.h"
#include "support/io_status.h"
#include "support/text.h"

// The number of words of the command tail; words are separated by blanks and
// every other byte up to 32.
int ParamCount(const HostTable& host);

// The n-th word (from 1), letter case kept; empty when there is none. A word
// longer than a name can be is cut to 255 bytes here, so ParamFits tells.
PathStr ParamStr(const HostTable& host, int n);

// True when the n-th word exists and is no longer than a name can be.
bool ParamFits(const HostTable& host, int n);

// Keeps every other run of the tool away from the fixed names of the current
// directory until ReleaseCurrentDir; a second run says on the console that
// it waits (unless the console is quiet), and waits here meanwhile. Held
// already, it does nothing. Where the host cannot hold a directory,
// the run goes on all the same, and says so when the directory cannot be read.
void HoldCurrentDir(IoState& io);
void ReleaseCurrentDir(const HostTable& host);

// The current directory of the current drive: drive letter, colon, backslash,
// then the path. Empty when the host cannot tell.
PathStr CurrentDir(const HostTable& host);
