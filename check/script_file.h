// The script as a whole, for the check and the list of targets: opened, and
// read once more on its own for its line ends and a byte-order mark, which
// the run's reader takes as text.
#pragma once

#include "check/check_state.h"
#include "support/text.h"

// The script's word for a script named by its caller, not by the command line.
constexpr int kScriptNamed = 0;

// The script opened; for the check (forCheck) also read once for its line
// ends, whose findings it tells. kCheckClean, or kCheckUnread after the line
// that says why.
int OpenScript(CheckState& c, int scriptWord, bool forCheck);

// Line ends and the byte-order mark, which the reader takes as text: a line
// that holds an LF is one finding, whatever else its text then seems to be.
// False when the script cannot be read whole.
bool CheckLineEnds(CheckState& c, const PathStr& name);
