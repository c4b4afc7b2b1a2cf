// The language server: the checker's findings in an editor as the user
// types, over the Language Server Protocol on standard input and output.
#pragma once

#include <cstddef>

#include "host/host.h"

// The server's program, which pelmoran --lsp starts beside itself, and the
// word that tells it to check as pelmoran-nolfn does, without long names.
constexpr char kServerProgram[] = "pelmoran-lsp";
constexpr char kServerNoLongNames[] = "--no-long-names";

// Serves one client until it says exit or goes away, checking on the host
// given with the editor's buffers laid over it, with its long-name services
// or without them, each check after renew has made the host's state new;
// the exit status is 0 after a shutdown, else 1, as the protocol asks.
int RunLanguageServer(const HostTable& host, bool longNames, void (*renew)());

// A session of one client whose messages are the bytes given, its answers
// written to the descriptor out; for the fuzzer.
void ServeBytes(const HostTable& host, bool longNames, void (*renew)(), const char* bytes, size_t n, int out);
