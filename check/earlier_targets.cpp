#include "check/earlier_targets.h"

#include "check/name_table.h"

namespace {

NameTable<1u << 18> Targets;

}  // namespace

void ForgetTargets() { Targets.Clear(); }

void RememberTarget(const PathStr& name) {
  if (!name.Empty()) Targets.Add(name);
}

bool EarlierTarget(const PathStr& name) { return Targets.Contains(name); }

bool TooManyTargets() { return Targets.Full(); }
