// The state that the system's modules keep for themselves, next to the run's
// state object, returned to its start in one place: by the run driver before
// the banner, and by every test and fuzz target before each run. A check
// makes its own state object new instead.
#pragma once

void ResetRun();
