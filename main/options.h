// The command line of the POSIX, Windows and web programs: the options go
// before the script's name; "--" ends them, so that a script whose name
// begins with a dash can be named. The DOS program has no options.
#pragma once

#include "host/host.h"

// Answers the options of the command line, or runs the script it names, and
// returns the exit status. Texts are written with lineEnd after each line,
// in the user's language; docFolder says where the guides are, null for the
// program's folder. Everything goes through the host given. A program with
// a language server hands it in, and --lsp starts it on that host.
int AnswerCommandLine(const HostTable& host, const char* lineEnd, const char* docFolder,
                      int (*server)(const HostTable& host));
