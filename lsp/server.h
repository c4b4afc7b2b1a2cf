// The language server: the checker's findings in an editor as the user
// types, over the Language Server Protocol on standard input and output.
#pragma once

#include "host/host.h"

// Serves one client until it says exit or goes away, checking on the host
// given with the editor's buffers laid over it; the exit status is 0 after
// a shutdown, else 1, as the protocol asks.
int RunLanguageServer(const HostTable& host);
