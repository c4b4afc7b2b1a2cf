// Carrying out one command whose head has been parsed.
#pragma once

#include "script/reader.h"
#include "support/text.h"

// Creates the output, carries out the item list from the script's line
// buffer, with its continuation lines, and finishes the output; returns when
// the command is finished or skipped.
void ExecuteCommand(ScriptReader& script, const PathStr& target, RunLog& log);

// No item, no source, no output; part of ResetRun.
void ResetCommand();
