// The output's move to its target in long-name mode: the walk to the
// target, made ready before the output's close where it can be, and the
// move itself, by a rename in the run's own folder, by the output's
// descriptor in a shared one, by a copy beside the target across file
// systems.
#pragma once

#include "host/host.h"
#include "host/posix/place.h"

// Where the rename's walk finds the target, walked anew for the compare of
// this output with it; kept for the move where they differ.
uint16_t PosixWalkForCompare(HostHandle output, const char* target, PosixPlace** place);

// The output is closed: a walk made for its compare and not for a move goes.
void PosixOutputClosed(HostHandle output);

// Makes the open output ready to replace the target once closed, taking the
// compare's walk where it was made for this output and target.
uint16_t PosixPrepareMove(HostHandle output, const char* target);

// Moves the file the run made under oldName to the target, as prepared or
// walked anew.
uint16_t PosixMoveOutput(const char* oldName, const char* target);
