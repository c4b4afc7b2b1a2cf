// The check itself: every command of the script read as a run reads it, its
// target and each item's source looked at as the run will find them, and
// each line where the run would do other than the line seems to say told
// as a finding.
#pragma once

#include "check/check_state.h"
#include "check/checker.h"

// Checks the script named by the word scriptWord in the state given, made
// new for it.
CheckResult CheckCommandsOf(CheckState& c, int scriptWord);
