// The targets --only asks for, as the command line names them, and whether a
// command of the run wrote each. Its owner fills it once from the command
// line, not again for every command, and hands it to the run, which marks
// what it writes.
#pragma once

#include "support/text.h"

constexpr int kMostOnlyTargets = 256;

struct OnlyTargets {
  int count = 0;
  PathStr names[kMostOnlyTargets];
  bool written[kMostOnlyTargets];
};

// Whether a command with that target runs: --only names it as the script
// does. Marks each name that matches as written.
bool RunsCommand(OnlyTargets& only, const PathStr& target);

// The n-th (from 0) target asked for that no command wrote, in target;
// false when there are fewer.
bool Unwritten(const OnlyTargets& only, int n, PathStr& target);
