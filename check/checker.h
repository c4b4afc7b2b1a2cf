// The script checker: reads a script as a run would, with the same reader,
// parser and mode, and tells every line where the run would do something
// other than the line seems to say, before a single file is written. It
// opens nothing for writing and creates no file.
#pragma once

#include "host/host.h"

// Checks the script named by the word scriptWord of the command line (from
// 1), writing each finding in the language given, with lineEnd after it.
// Returns the exit status: 0 without findings, 1 with findings, 2 when the
// script cannot be read.
int CheckScript(int scriptWord, const char* lineEnd, HostLanguage language);
