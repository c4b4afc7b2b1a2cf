// The targets of the commands checked so far, by a hash of their names: a
// source of that name will exist when its item runs.
#pragma once

#include "check/name_table.h"
#include "support/text.h"

using EarlierTargets = NameTable<1u << 17>;  // 2.5 MiB: up to 114,688 targets of 17 bytes on average

void ForgetTargets(EarlierTargets& targets);
void RememberTarget(EarlierTargets& targets, const PathStr& name);
bool EarlierTarget(const EarlierTargets& targets, const PathStr& name);

// True once the table was too full to take a target: no source can then be
// called missing for sure.
bool TooManyTargets(const EarlierTargets& targets);
