// The list of targets (--list): every target the script names, once each,
// in the script's order, as a build tool reads it.
#pragma once

#include "check/check_state.h"

// Lists the targets of the script named by the word scriptWord in the state
// given, made new for it, with lineEnd after each; returns the status of
// ListTargets.
int ListTargetsOf(CheckState& c, int scriptWord, const char* lineEnd);
