/*
 * Marks the names that commands match, then finds those left unmarked.
 */
#include "run/only_targets.h"

bool RunsCommand(OnlyTargets& only, const PathStr& target) {
  bool runs = false;
  for (int i = 0; i < only.count; ++i) {
    if (!SameText(only.names[i], target)) continue;
    // No early exit: a name given twice needs both marks.
    only.written[i] = true;
    runs = true;
  }
  return runs;
}

bool Unwritten(const OnlyTargets& only, int n, PathStr& target) {
  for (int i = 0; i < only.count; ++i) {
    // Written names leave n alone: marks 1, 0, 0 with n = 1 give names[2].
    if (only.written[i] || n-- != 0) continue;
    target = only.names[i];
    return true;
  }
  return false;
}
