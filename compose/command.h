// Carrying out one command whose head has been parsed.
#pragma once

#include "support/text.h"

// Creates the output, carries out the item list from the script line buffer,
// and finishes the output; returns when the command is finished or skipped.
void ExecuteCommand(const PathStr& target);
