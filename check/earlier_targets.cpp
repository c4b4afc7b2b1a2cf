/*
 * Keeps the names of targets met so far; an empty name is left out, as it names no file.
 */
#include "check/earlier_targets.h"

void ForgetTargets(EarlierTargets& targets) { targets.Clear(); }

void RememberTarget(EarlierTargets& targets, const PathStr& name) {
  if (!name.Empty()) targets.Add(name);
}

bool EarlierTarget(const EarlierTargets& targets, const PathStr& name) { return targets.Contains(name); }

bool TooManyTargets(const EarlierTargets& targets) { return targets.Full(); }
