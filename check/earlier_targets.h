// The targets of the commands checked so far, by a hash of their names: a
// source of that name will exist when its item runs.
#pragma once

#include "support/text.h"

void ForgetTargets();
void RememberTarget(const PathStr& name);
bool EarlierTarget(const PathStr& name);

// True once the table was too full to take a target: no source can then be
// called missing for sure.
bool TooManyTargets();
