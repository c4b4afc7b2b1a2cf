// Carrying out one command whose head has been parsed.
#pragma once

#include "compose/run_state.h"
#include "support/text.h"

// Creates the output, carries out the item list from the script's line
// buffer, with its continuation lines, and finishes the output; returns when
// the command is finished or skipped.
void ExecuteCommand(RunState& run, const PathStr& target);

// Reads the command's item list, with its continuation lines, and carries
// none of it out: the target is not written this time, which the log says.
void PassCommand(RunState& run, const PathStr& target);
