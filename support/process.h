// What the process is given: the words of its command line and the current
// directory.
#pragma once

#include "support/text.h"

// The number of words of the command tail; words are separated by blanks and
// every other byte up to 32.
int ParamCount();

// The n-th word (from 1), letter case kept; empty when there is none.
PathStr ParamStr(int n);

// The current directory of the current drive: drive letter, colon, backslash,
// then the path. Empty when the host cannot tell.
PathStr CurrentDir();
