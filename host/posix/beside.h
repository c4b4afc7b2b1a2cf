// Names beside a target that nothing else holds, for a file that is to take
// the target's place in one step.
#pragma once

#include "host/posix/place.h"

// Such a name, taken by the call given (a create or a link), which answers
// EEXIST for a name taken in between; its answer, or -1 after 100 tries.
int PosixMakeBeside(char (&name)[kPosixBesideName], int (*make)(void* context, const char* name), void* context);

// A new file under such a name in the folder, open for writing and readable
// by its owner alone; its descriptor, or -1.
int PosixCreateBeside(int folder, char (&name)[kPosixBesideName]);
